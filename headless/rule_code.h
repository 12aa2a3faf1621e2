// Rules by number: the totalistic code sum(entry[s] * 4^s) and the ten
// digits of the window title (character s is entry s).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/automaton.h"

constexpr uint32_t kRuleCodeCount = 1u << 20;  // 4^10 rules
constexpr uint32_t kInitialRuleCode = 801144;  // 0231123003, the rule the program starts with

RuleTable ruleFromCode(uint32_t code);  // code < kRuleCodeCount
uint32_t codeFromRule(const RuleTable& rule);
std::string digitsFromRule(const RuleTable& rule);

// Entry 0 is 0: a neighbourhood of three 0 cells stays 0.
inline bool isQuiescentCode(uint32_t code) { return code % 4 == 0; }

// Exactly ten characters 0-3; nothing otherwise.
std::optional<RuleTable> parseRuleDigits(std::string_view text);
// A decimal code 0..1048575; nothing otherwise.
std::optional<uint32_t> parseRuleCode(std::string_view text);
// One line of a codes file: ten digits 0-3 are a rule, anything else must be
// a decimal code (no code has ten digits, so the two never meet).
std::optional<uint32_t> parseCodeOrDigits(std::string_view text);
