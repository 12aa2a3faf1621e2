/*
 * Converts a rule between its base-4 code, its ten-character digit string and its RuleTable
 * entries, and reads either form from text. Entry s is digit s of the code in base 4, with entry 0
 * the least significant, so ruleFromCode and codeFromRule undo each other; parseCodeOrDigits tries
 * the digit form before the decimal one.
 */
#include "headless/rule_code.h"

#include <charconv>

RuleTable ruleFromCode(uint32_t code) {
    RuleTable rule{};
    for (auto& entry : rule) {
        entry = static_cast<int16_t>(code % 4);
        code /= 4;
    }
    return rule;
}

uint32_t codeFromRule(const RuleTable& rule) {
    uint32_t code = 0;
    // Horner's scheme from the last entry down leaves entry 0 least significant: entries 1, 2 and
    // then zeros give 1 + 2·4 = 9, and ruleFromCode(9) gives them back.
    for (size_t s = rule.size(); s-- > 0;) code = code * 4 + static_cast<uint32_t>(rule[s] & 3);
    return code;
}

// Not ruleDigits: its one static buffer would be shared between threads.
std::string digitsFromRule(const RuleTable& rule) {
    std::string digits(rule.size(), '0');
    for (size_t s = 0; s < rule.size(); ++s) digits[s] = static_cast<char>('0' + (rule[s] & 3));
    return digits;
}

std::optional<RuleTable> parseRuleDigits(std::string_view text) {
    if (text.size() != 10) return std::nullopt;
    RuleTable rule{};
    for (size_t s = 0; s < 10; ++s) {
        if (text[s] < '0' || text[s] > '3') return std::nullopt;
        rule[s] = static_cast<int16_t>(text[s] - '0');
    }
    return rule;
}

std::optional<uint32_t> parseRuleCode(std::string_view text) {
    uint32_t code = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, code);
    // A sign, a space, trailing characters or a value of 2^20 or more all give nothing.
    if (text.empty() || error != std::errc{} || at != end || code >= kRuleCodeCount) return std::nullopt;
    return code;
}

std::optional<uint32_t> parseCodeOrDigits(std::string_view text) {
    if (auto rule = parseRuleDigits(text)) return codeFromRule(*rule);
    return parseRuleCode(text);
}
