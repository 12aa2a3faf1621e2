// Rule files (*.RUL) as bytes: the record they hold, the reader that checks a
// whole file before anything of it is used, and the writer. No file access
// and no windowing here; errors come back as values with a message the user
// can be shown as it is.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/automaton.h"

// Everything a rule file keeps.
struct RuleFileRecord {
    std::string description;          // without its zero byte; at most 255 characters when read
    std::array<uint8_t, 10> rule{};   // next state 0..3 per neighbourhood sum
    ColourTable colours{};            // 0x00BBGGRR per state
    bool drawUpwards = false;
    std::vector<uint8_t> cells;       // the start line, states 0..3; its size is the line width

    bool operator==(const RuleFileRecord&) const = default;
};

enum class RuleFileError : uint8_t {
    None,
    NotARuleFile,        // no "RU" at the start
    CutShort,            // the file ends inside a field
    DescriptionLength,   // longer than the description buffer
    DescriptionNotEnded, // no zero byte within the description's length
    RuleValue,           // a rule byte above 3
    LineWidth,           // fewer than 2 cells
    CellValue,           // a cell byte above 3
    RecordInvalid,       // writer: a record that no rule file can hold
};

struct RuleFileStatus {
    RuleFileError error = RuleFileError::None;
    std::string message;  // empty when all is well
    bool ok() const { return error == RuleFileError::None; }
};

struct RuleFileRead {
    RuleFileStatus status;
    RuleFileRecord record;  // meaningful only when status.ok()
};

struct RuleFileBytes {
    RuleFileStatus status;
    std::vector<uint8_t> bytes;  // empty unless status.ok()
};

// The fixed sizes of the layout.
constexpr size_t kRuleFileHeaderBytes = 4;     // "RU" and the description length
constexpr size_t kRuleFileFixedBytes = 33;     // everything but the description and the cells
constexpr size_t kRuleDescriptionBuffer = 256; // the program's description buffer, zero byte included
constexpr size_t kRuleDescriptionWritten = 79; // characters the writer keeps, as the dialog does
// The most bytes a rule file's fields can take: a reader need look at no more.
constexpr size_t kRuleFileMaxBytes = kRuleFileFixedBytes + kRuleDescriptionBuffer + 32767;

// Checks the file and returns its record, or the first fault found in file
// order with a message naming it. A file is refused when:
// - it does not start with "RU" ("this is not a rule file");
// - its description length is above the 256-byte description buffer, or its
//   description has no zero byte within that length (the text ends at its
//   first zero byte, so it always fits the buffer with room for its
//   terminator);
// - a rule or cell byte is above 3, or the line width is below 2;
// - it ends before the last cell of its line.
// A negative description length counts as 0, and bytes after the start line
// are not looked at: copies of old files padded to a block size open. The
// fourth byte of each colour is ignored: colours are 24-bit.
RuleFileRead parseRuleFile(std::span<const uint8_t> bytes);

// The file for a record, byte for byte: a description of more than 79
// characters is cut to 79 (the text ends at its first zero byte); an empty
// one has length 0 and no bytes. Refuses a record with a rule or cell value
// above 3 or a line of fewer than 2 or more than 32767 cells.
RuleFileBytes serialiseRuleFile(const RuleFileRecord& record);

// A line wider than the program's line buffers is cut to them.
struct LineFit {
    int16_t width;  // cells to take from the file's line
    bool cut;       // true when the file's line was wider than `capacity`
};
LineFit fitLineWidth(size_t fileWidth, int16_t capacity);
// What to tell the user when a line was cut.
std::string lineCutMessage(size_t fileWidth, int16_t capacity);

// The record of the automaton's present rule, colours, option and start line.
RuleFileRecord ruleFileFromAutomaton(const AutomatonState& state, std::string_view description);
