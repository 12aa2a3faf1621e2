// The help tells of the atlas and the walks, and the contents lead there.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/helpfile.h"

TEST(AtlasHelp, TopicsOnTheAtlasAndTheWalksAreReachedFromTheContentsAndTheirMenus) {
    // The help source is read from the source tree, the path joined at compile time from
    // STRATILE_SOURCE_DIR.
    std::ifstream in(STRATILE_SOURCE_DIR "/resources/STRATILE.HLP");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::HelpFile help;
    std::string error;
    ASSERT_TRUE(plat::parseHelpFile(text, &help, &error)) << error;
    // Returns a topic's HTML by its id. A missing topic is recorded as a failure and gives an
    // empty string, so every search that follows fails too.
    auto html = [&](const std::string& id) {
        for (const auto& t : help.topics)
            if (t.id == id) return plat::helpHtml(help, &t);
        ADD_FAILURE() << "no topic " << id;
        return std::string();
    };
    struct Case {
        const char* topic;
        const char* from;
        std::vector<const char*> words;
    };
    // Each case gives a topic, the menu topic that must link to it, and words its page must
    // contain.
    for (const Case& c : {Case{"atlas", "options", {"Rule atlas...", "Complex", "Page Up", "Enter", "stratile-survey"}},
                          Case{"walks", "control",
                               {"Ctrl+Right", "Ctrl+Left", "Ctrl+M", "Ctrl+I", "Alt+Left", "Alt+Right", "1000"}}}) {
        const std::string page = html(c.topic);
        for (const char* words : c.words) EXPECT_NE(page.find(words), std::string::npos) << c.topic << ": " << words;
        // A link is counted only in the form href="#topic". Both the contents page and the menu
        // topic must contain it.
        const std::string link = std::string("href=\"#") + c.topic + "\"";
        EXPECT_NE(html("contents").find(link), std::string::npos) << c.topic;
        EXPECT_NE(html(c.from).find(link), std::string::npos) << c.topic;
    }
}
