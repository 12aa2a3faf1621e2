// Command-line options of the headless programs: "--name value",
// "--name=value" and the short forms given in the table; failures carry the
// exit status the program ends with.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr int kExitFile = 1;   // a file could not be read or written, or memory ran out
constexpr int kExitUsage = 2;  // the arguments make no sense

struct Failure {
    int status = kExitUsage;
    std::string message;
};

struct OptionSpec {
    std::string_view name;       // "--width"
    std::string_view shortName;  // "-o", or empty
    bool takesValue;
};

struct Option {
    std::string name;  // always the long name
    std::string value;
};

// The options in the order given. An unknown option, a missing value, a
// value given to a flag and any argument that is not an option fail.
std::optional<Failure> parseOptions(std::span<const std::string> args, std::span<const OptionSpec> specs,
                                    std::vector<Option>* out);

// Whole decimal numbers within [min, max], nothing else.
std::optional<int64_t> parseInteger(std::string_view text, int64_t min, int64_t max);

Failure usageFailure(std::string message);
Failure fileFailure(std::string message);

// Runs `work`; memory running out becomes a failure that says so.
template <typename Work>
std::optional<Failure> runOrOutOfMemory(Work&& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return fileFailure("out of memory: ask for less (a smaller picture, fewer rules or fewer threads)");
    }
}

// Bytes read from a file, fit to be shown on a terminal: anything but
// printable ASCII becomes \xHH, so that no escape sequence reaches it.
std::string escapedText(std::string_view bytes);
