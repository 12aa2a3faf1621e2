/*
 * Checks conversion between a rule's numeric code and its ten-digit form in both directions, the
 * round trip of every code, which codes are quiescent, and that each parser refuses malformed
 * text.
 */
#include "headless/rule_code.h"

#include <gtest/gtest.h>

namespace {

TEST(RuleCode, CodesAndDigitsConvertBothWays) {
    struct Case {
        uint32_t code;
        const char* digits;
    };
    // Character s is entry s, and entry s weighs 4^s.
    for (const Case& c : {Case{0, "0000000000"}, Case{1048575, "3333333333"}, Case{801144, "0231123003"},
                          Case{1, "1000000000"}, Case{4, "0100000000"}, Case{262144, "0000000001"},
                          Case{786432, "0000000003"}, Case{245028, "0120133230"}}) {
        // For 0231123003: 2 x 4 + 3 x 16 + 64 + 256 + 2 x 1024 + 3 x 4096 + 3 x 262144 = 801144.
        EXPECT_EQ(digitsFromRule(ruleFromCode(c.code)), c.digits) << c.code;
        const auto rule = parseRuleDigits(c.digits);
        ASSERT_TRUE(rule) << c.digits;
        EXPECT_EQ(codeFromRule(*rule), c.code) << c.digits;
        EXPECT_EQ(parseCodeOrDigits(c.digits), c.code) << c.digits;
        EXPECT_EQ(parseCodeOrDigits(std::to_string(c.code)), c.code) << c.code;
    }
    // The named initial code must match the rule table that a default AutomatonState holds.
    EXPECT_EQ(kInitialRuleCode, codeFromRule(AutomatonState{}.ruleTable));
}

TEST(RuleCode, EveryCodeSurvivesTheRoundTrip) {
    for (uint32_t code = 0; code < kRuleCodeCount; ++code)
        if (codeFromRule(ruleFromCode(code)) != code) FAIL() << code;
}

TEST(RuleCode, QuiescentRulesHaveEntryZeroZero) {
    EXPECT_TRUE(isQuiescentCode(801144));
    EXPECT_TRUE(isQuiescentCode(0));
    EXPECT_FALSE(isQuiescentCode(1));
    EXPECT_FALSE(isQuiescentCode(1048575));
}

TEST(RuleCode, MalformedRulesAndCodesAreRefused) {
    // 1048576 is one past the largest code, 1048575, whose digits are all 3.
    for (const char* text : {"", "023112300", "02311230031", "0231123004", "023112300x", "1048576", "-1", "+5",
                             "12x", " 5", "99999999999999999999", "0x10"})
        EXPECT_FALSE(parseCodeOrDigits(text)) << text;
    EXPECT_FALSE(parseRuleDigits("801144"));
    EXPECT_FALSE(parseRuleCode("0231123003"));  // a code has at most seven digits
}

}  // namespace
