/*
 * Turns an argument list into Option records by looking each argument up in a table of OptionSpec;
 * the first bad argument ends the parse with its Failure, and options already pushed stay in
 * `out`.
 */
#include "headless/cli_args.h"

#include <charconv>

namespace {

const OptionSpec* findSpec(std::string_view name, std::span<const OptionSpec> specs) {
    for (const OptionSpec& spec : specs)
        if (spec.name == name || (!spec.shortName.empty() && spec.shortName == name)) return &spec;
    return nullptr;
}

}  // namespace

Failure usageFailure(std::string message) { return {kExitUsage, std::move(message)}; }
Failure fileFailure(std::string message) { return {kExitFile, std::move(message)}; }

std::optional<Failure> parseOptions(std::span<const std::string> args, std::span<const OptionSpec> specs,
                                    std::vector<Option>* out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone '-', a bare '--' and any argument not starting with '-' are refused as
        // unexpected.
        if (arg.size() < 2 || arg[0] != '-' || arg == "--")
            return usageFailure("unexpected argument '" + arg + "'");
        std::string name = arg;
        std::optional<std::string> value;
        const size_t equals = arg.find('=');
        // Only long options split at '=': "--width=8" gives "--width" and "8", while "-o=x" is
        // looked up whole.
        if (arg.starts_with("--") && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        const OptionSpec* spec = findSpec(name, specs);
        if (spec == nullptr) return usageFailure("unknown option '" + name + "'");
        if (!spec->takesValue && value) return usageFailure(std::string(spec->name) + " takes no value");
        if (spec->takesValue && !value) {
            if (i + 1 >= args.size()) return usageFailure(std::string(spec->name) + " needs a value");
            // The next argument is taken as the value whatever it looks like, so "--out -x" gives
            // "-x", and the loop then skips it.
            value = args[++i];
        }
        out->push_back({std::string(spec->name), value.value_or("")});
    }
    return std::nullopt;
}

std::optional<int64_t> parseInteger(std::string_view text, int64_t min, int64_t max) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, v);
    // at != end refuses trailing text such as "12x"; from_chars takes no leading '+' or space, and
    // a value past int64 fails as out of range.
    if (text.empty() || error != std::errc{} || at != end || v < min || v > max) return std::nullopt;
    return v;
}

std::string escapedText(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}
