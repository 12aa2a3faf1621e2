/*
 * Reads and writes the rule file's little-endian layout: "RU", a 16-bit description length and its
 * zero-ended text, the rule bytes, four bytes per colour, a flag byte, a 16-bit line width and one
 * byte per cell. parseRuleFile walks these fields with a Reader whose callers check the remaining
 * length before each read, and it stops at the first fault. serialiseRuleFile checks the whole
 * record first, then appends the same fields in the same order into a buffer sized up front.
 */
#include "files/format/rule_file.h"

#include <algorithm>
#include <cstring>

namespace {

// The width field is a signed 16-bit number, so this is the widest line a file can state.
constexpr int kMaxLineWidth = 32767;

RuleFileStatus fault(RuleFileError error, std::string message) { return {error, std::move(message)}; }

// The message names the field in which the bytes ran out.
RuleFileStatus cutShort(const char* field) {
    return fault(RuleFileError::CutShort, std::string("the rule file is cut short: it ends in its ") + field);
}

// Reads little-endian fields in file order; every read is checked against
// the end of the bytes first.
class Reader {
public:
    // The reads do not check bounds themselves. Each caller checks has(n) first, so a take(n)
    // after has(n) cannot run past the end.
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t left() const { return bytes_.size() - at_; }
    bool has(size_t n) const { return left() >= n; }
    uint8_t byte() { return bytes_[at_++]; }
    int16_t int16() {
        // The low byte comes first, so 0xFE, 0xFF reads as 0xFFFE, which is -2.
        const uint16_t v = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return static_cast<int16_t>(v);
    }
    uint32_t uint32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_ + static_cast<size_t>(i)]) << (8 * i);
        at_ += 4;
        return v;
    }
    std::span<const uint8_t> take(size_t n) {
        std::span<const uint8_t> part = bytes_.subspan(at_, n);
        at_ += n;
        return part;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

RuleFileStatus readDescription(Reader& in, std::string* text) {
    if (!in.has(2)) return cutShort("description length");
    // Negative counts as no description, as the format has always read it.
    const int16_t length = std::max<int16_t>(in.int16(), 0);
    // The limit is the 256-byte buffer. Since the zero byte must fall inside the length, the text
    // stays within 255 characters.
    if (static_cast<size_t>(length) > kRuleDescriptionBuffer)
        return fault(RuleFileError::DescriptionLength,
                     "the rule file's description is " + std::to_string(length) +
                         " bytes long; a description may have at most " + std::to_string(kRuleDescriptionBuffer));
    if (!in.has(static_cast<size_t>(length))) return cutShort("description");
    const std::span<const uint8_t> stored = in.take(static_cast<size_t>(length));
    // Length 5 holding 'a', 'b', 0, 'x', 'y' gives the text ab. Length 0 gives an empty text and
    // needs no zero byte.
    const auto end = std::find(stored.begin(), stored.end(), uint8_t{0});
    if (end == stored.end() && length > 0)
        return fault(RuleFileError::DescriptionNotEnded, "the rule file's description has no zero byte within its " +
                                                             std::to_string(length) + " bytes");
    text->assign(stored.begin(), end);
    return {};
}

RuleFileStatus readStates(std::span<const uint8_t> stored, uint8_t* out, RuleFileError error, const char* what) {
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] > 3)
            return fault(error, std::string(what) + " " + std::to_string(i) + " of the rule file is " +
                                    std::to_string(stored[i]) + "; states are 0 to 3");
        out[i] = stored[i];
    }
    return {};
}

}  // namespace

RuleFileRead parseRuleFile(std::span<const uint8_t> bytes) {
    RuleFileRead result;
    RuleFileRecord& r = result.record;
    RuleFileStatus status;
    Reader in(bytes);
    // has(2) comes first so that both byte() reads stay inside the bytes, and || stops at the
    // first mismatch.
    if (!in.has(2) || in.byte() != 'R' || in.byte() != 'U')
        return {fault(RuleFileError::NotARuleFile, "this is not a rule file"), {}};
    if (status = readDescription(in, &r.description); !status.ok()) return {status, {}};

    // The record's array fixes the rule's size, so the file must hold exactly that many rule
    // bytes.
    if (!in.has(r.rule.size())) return {cutShort("rule"), {}};
    if (status = readStates(in.take(r.rule.size()), r.rule.data(), RuleFileError::RuleValue, "rule entry");
        !status.ok())
        return {status, {}};

    if (!in.has(4 * r.colours.size())) return {cutShort("colours"), {}};
    // Each colour's fourth byte is read and then dropped by the mask.
    for (uint32_t& colour : r.colours) colour = in.uint32() & 0x00FFFFFFu;

    if (!in.has(1)) return {cutShort("draw upwards flag"), {}};
    r.drawUpwards = in.byte() != 0;

    if (!in.has(2)) return {cutShort("line width"), {}};
    const int16_t width = in.int16();
    // A negative width is refused here too, so the size_t cast below cannot wrap.
    if (width < 2)
        return {fault(RuleFileError::LineWidth, "the rule file's line width is " + std::to_string(width) +
                                                     "; a line needs at least 2 cells"),
                {}};
    const size_t cells = static_cast<size_t>(width);
    if (!in.has(cells))
        return {fault(RuleFileError::CutShort, "the rule file is cut short: its start line has " +
                                                   std::to_string(in.left()) + " of its " + std::to_string(cells) +
                                                   " cells"),
                {}};
    r.cells.resize(cells);
    if (status = readStates(in.take(cells), r.cells.data(), RuleFileError::CellValue, "start line cell");
        !status.ok())
        return {status, {}};
    // Bytes after the start line are left unread.
    return result;
}

RuleFileBytes serialiseRuleFile(const RuleFileRecord& record) {
    RuleFileBytes out;
    const size_t width = record.cells.size();
    // Keeps to what the reader accepts (at least 2 cells) and to what the 16-bit width field can
    // state.
    if (width < 2 || width > static_cast<size_t>(kMaxLineWidth)) {
        out.status = fault(RuleFileError::RecordInvalid,
                           "a rule file's line has 2 to 32767 cells, not " + std::to_string(width));
        return out;
    }
    auto above3 = [](uint8_t v) { return v > 3; };
    if (std::any_of(record.rule.begin(), record.rule.end(), above3) ||
        std::any_of(record.cells.begin(), record.cells.end(), above3)) {
        out.status = fault(RuleFileError::RecordInvalid, "a rule file holds only states 0 to 3");
        return out;
    }

    // The text ends at its first zero byte, as a C string does.
    std::string_view text(record.description.data(), ::strnlen(record.description.data(), record.description.size()));
    text = text.substr(0, kRuleDescriptionWritten);
    // The stored length counts the zero byte, so "abc" gives 4. An empty text gives 0 and writes
    // no text bytes at all.
    const uint16_t length = text.empty() ? 0 : static_cast<uint16_t>(text.size() + 1);

    std::vector<uint8_t>& b = out.bytes;
    // Reserves the exact size: the fixed fields, the text with its zero byte, and the cells.
    b.reserve(kRuleFileFixedBytes + length + width);
    auto put16 = [&b](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    b.push_back('R');
    b.push_back('U');
    put16(length);
    if (length) {
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
    }
    b.insert(b.end(), record.rule.begin(), record.rule.end());
    // Each colour is written as its low three bytes, low byte first, then a zero fourth byte.
    for (uint32_t colour : record.colours) {
        b.push_back(static_cast<uint8_t>(colour));
        b.push_back(static_cast<uint8_t>(colour >> 8));
        b.push_back(static_cast<uint8_t>(colour >> 16));
        b.push_back(0);
    }
    b.push_back(record.drawUpwards ? 1 : 0);
    // This fits, since the width was checked to be at most 32767.
    put16(static_cast<uint16_t>(width));
    b.insert(b.end(), record.cells.begin(), record.cells.end());
    return out;
}

// A negative capacity counts as 0. A file line of 500 cells against capacity 320 gives {320,
// true}, and one of 200 gives {200, false}.
LineFit fitLineWidth(size_t fileWidth, int16_t capacity) {
    if (capacity < 0) capacity = 0;
    if (fileWidth > static_cast<size_t>(capacity)) return {capacity, true};
    return {static_cast<int16_t>(fileWidth), false};
}

std::string lineCutMessage(size_t fileWidth, int16_t capacity) {
    return "the rule file's line has " + std::to_string(fileWidth) + " cells, more than the " +
           std::to_string(capacity) + " this screen holds; it is cut to " + std::to_string(capacity) + " cells";
}

RuleFileRecord ruleFileFromAutomaton(const AutomatonState& state, std::string_view description) {
    RuleFileRecord r;
    r.description.assign(description);
    for (size_t i = 0; i < r.rule.size(); ++i) r.rule[i] = static_cast<uint8_t>(state.ruleTable[i]);
    r.colours = state.colourTable;
    r.drawUpwards = state.drawUpwards != 0;
    // Without a start line the record gets no cells, and serialiseRuleFile refuses such a record
    // because its width is below 2.
    const int16_t width = state.startLine ? state.lineWidth : 0;
    r.cells.resize(width > 0 ? static_cast<size_t>(width) : 0);
    for (size_t i = 0; i < r.cells.size(); ++i) r.cells[i] = static_cast<uint8_t>(state.startLine[i]);
    return r;
}
