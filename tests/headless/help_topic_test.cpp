// The window's help tells about the headless programs.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/helpfile.h"

namespace {

// Parses the help file from the source tree, finds the topic with id "headless", and checks that
// its HTML names both programs and their key options.
TEST(HelpTopic, TheContentsLeadToATopicOnBothPrograms) {
    std::ifstream in(STRATILE_SOURCE_DIR "/resources/STRATILE.HLP");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::HelpFile help;
    std::string error;
    ASSERT_TRUE(plat::parseHelpFile(text, &help, &error)) << error;
    const plat::HelpTopic* topic = nullptr;
    for (const auto& t : help.topics)
        if (t.id == "headless") topic = &t;
    ASSERT_NE(topic, nullptr);
    const std::string html = plat::helpHtml(help, topic);
    for (const char* words : {"stratile-render", "stratile-survey", "--rule 0231123003", "--code 801144", "--sheet",
                              "--shard I/N", "--quiescent"})
        EXPECT_NE(html.find(words), std::string::npos) << words;
    // The first topic serves as the contents, and it must link to the headless topic by its
    // anchor.
    EXPECT_NE(plat::helpHtml(help, &help.topics.front()).find("href=\"#headless\""), std::string::npos);
}

}  // namespace
