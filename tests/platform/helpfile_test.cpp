// The help file format and what WinHelp shows.
#include <fstream>

#include "platform/core/helpfile.h"
#include "tests/platform/window_fixture.h"

using window_test::WindowTest;

TEST(HelpFile, TheShippedHelpFileHasItsContentsAndTheRegistrationTopic) {
    // The file is found by name and read whole before parsing; an empty path means it was not
    // found.
    std::string path = plat::locateHelpFile("STRATILE.HLP");
    ASSERT_FALSE(path.empty());
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::HelpFile help;
    std::string error;
    // On failure parseHelpFile puts the reason in error, which the assertion prints.
    ASSERT_TRUE(plat::parseHelpFile(text, &help, &error)) << error;
    // The first topic parsed must be the one with id "contents".
    EXPECT_EQ(help.topics.front().id, "contents");
    const plat::HelpTopic* reg = nullptr;
    // The registration topic is found by its context number 52 rather than by its position in the
    // file.
    for (const auto& t : help.topics)
        if (t.context == 52) reg = &t;
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->window, "wnd_reg");
    // A null topic renders the contents page, which must contain each of the listed words.
    std::string contents = plat::helpHtml(help, nullptr);
    for (const char* word : {"Newrun", "Rerun", "Shift", "Enhanced1", "Random2", "Xmas trees", "Big triangle",
                             "Save As", "Bitmap", "Zoom", "Draw Upwards", "Loop", "Skip top 5 rows"})
        EXPECT_NE(contents.find(word), std::string::npos) << word;
    EXPECT_EQ(contents.find("nothing to register"), std::string::npos);  // its own window
    // Passing a topic renders only that topic, and the registration topic's text appears there.
    EXPECT_NE(plat::helpHtml(help, reg).find("free to use"), std::string::npos);
}

TEST(HelpFile, MalformedFilesAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Both an empty file and a wrong first line fail on the missing "STRATILE HELP 1" header. The
    // other cases are a header with no topic, a line before any .topic, and a .context that is not
    // a number or is negative.
    for (Case c : {Case{"", "STRATILE HELP 1"}, Case{"HELP\n.topic a\n", "STRATILE HELP 1"},
                   Case{"STRATILE HELP 1\n", "no topic"}, Case{"STRATILE HELP 1\nstray\n", "outside any topic"},
                   Case{"STRATILE HELP 1\n.topic a\n.context x\n", "context"},
                   Case{"STRATILE HELP 1\n.topic a\n.context -3\n", "context"}}) {
        plat::HelpFile help;
        std::string error;
        EXPECT_FALSE(plat::parseHelpFile(c.text, &help, &error)) << c.text;
        // Only a substring of the reason is checked, so the wording around it may change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(HelpFile, LinksBecomeAnchorsAndTextIsEscaped) {
    plat::HelpFile help;
    // One topic holds a title containing '&', a link written as [[target|label]] and two '*'
    // lines. The link must become an anchor to "#b" with its label escaped, and the two bullets
    // must form a single list.
    ASSERT_TRUE(plat::parseHelpFile("STRATILE HELP 1\n.topic a\n.title A & B\nsee [[b|the <b> topic]]\n* one\n* two\n",
                                    &help, nullptr));
    std::string html = plat::helpHtml(help, nullptr);
    EXPECT_NE(html.find("<h2>A &amp; B</h2>"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"#b\">the &lt;b&gt; topic</a>"), std::string::npos);
    EXPECT_NE(html.find("<ul><li>one</li><li>two</li></ul>"), std::string::npos);
}

TEST_F(WindowTest, WinHelpShowsTheContentsOrOneTopicInItsWindow) {
    EXPECT_TRUE(WinHelp(top, "STRATILE.HLP", HELP_CONTENTS, 0));
    // The name after '>' picks the window, and HELP_CONTEXT 52 picks the registration topic.
    EXPECT_TRUE(WinHelp(top, "STRATILE.HLP>wnd_reg", HELP_CONTEXT, 52));
    // The script records each page shown, with its window and HTML.
    ASSERT_EQ(script->helps.size(), 2u);
    EXPECT_EQ(script->helps[0].window, "");
    EXPECT_NE(script->helps[0].html.find("Newrun"), std::string::npos);
    EXPECT_EQ(script->helps[1].window, "wnd_reg");
    EXPECT_NE(script->helps[1].html.find("free to use"), std::string::npos);
    EXPECT_EQ(script->helps[1].html.find("Newrun"), std::string::npos);
}

TEST_F(WindowTest, AMissingHelpFileOrTopicIsReportedByTheViewer) {
    // One queued answer for each message box that the two failing calls raise.
    script->answerMessageBox(IDOK);
    script->answerMessageBox(IDOK);
    EXPECT_FALSE(WinHelp(top, "NOSUCH.HLP", HELP_CONTENTS, 0));
    EXPECT_FALSE(WinHelp(top, "STRATILE.HLP", HELP_CONTEXT, 9999));
    ASSERT_EQ(script->boxes.size(), 2u);
    EXPECT_NE(script->boxes[0].text.find("Cannot find the help file NOSUCH.HLP"), std::string::npos);
    EXPECT_NE(script->boxes[1].text.find("no topic number 9999"), std::string::npos);
    // A failed lookup shows a message box and records no help page.
    EXPECT_TRUE(script->helps.empty());
}
