// The window's saves and exports at every kind of target: written whole or
// not at all, links followed, modes kept, FIFOs and devices written where
// they are, and a failure told with the file's name and the system's reason.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "files/rule_files.h"
#include "program_fixture.h"
#include "tests/support/output_targets.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteResult;

constexpr int kDescriptionEdit = 12;

// Run as root here and, for the cases only an ordinary user meets, again as
// nobody (mainwin_tests.WindowOutput.AsNobody).
class WindowOutput : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        folder = fs::temp_directory_path() / ("stratile-window-output-" + std::to_string(::getpid()));
        automaton.runState = Paused;
    }
    void TearDown() override {
        fs::remove_all(folder);
        ProgramTest::TearDown();
    }

    // A regular file there now: the command asks before replacing it.
    static bool fileThere(const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    // The message boxes after the question, if any: a failure's text.
    WriteResult outcome(size_t questions) {
        if (script->boxes.size() <= questions) return {true, ""};
        return {false, script->boxes.back().text};
    }

    fs::path folder;
};

TEST_F(WindowOutput, SaveWritesTheRuleFileAtEveryKindOfTarget) {
    testsupport::checkOutputTargets(folder, ".RUL", [&](const std::string& path, bool fails) {
        EXPECT_LT(path.size(), sizeof ruleFileName);
        std::strcpy(ruleFileName, path.c_str());
        script->boxes.clear();
        const bool question = fileThere(path);
        if (question) script->answerMessageBox(IDOK);
        script->onModal([](HWND dialog) {
            SetDlgItemText(dialog, kDescriptionEdit, "every target");
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        if (fails) script->answerMessageBox(IDOK);
        command(CM_SAVE);
        return outcome(question ? 1 : 0);
    });
}

TEST_F(WindowOutput, BitmapAndPngExportsWriteAtEveryKindOfTarget) {
    for (const char* extension : {".BMP", ".png"}) {
        SCOPED_TRACE(extension);
        testsupport::checkOutputTargets(folder, extension, [&](const std::string& path, bool fails) {
            script->boxes.clear();
            script->chooseFile(path);
            const bool question = fileThere(path);
            if (question) script->answerMessageBox(IDOK);
            if (fails) script->answerMessageBox(IDOK);
            command(CM_BITMAP);
            EXPECT_EQ(automaton.runState, Rerun);
            automaton.runState = Paused;
            return outcome(question ? 1 : 0);
        });
    }
}

// A FIFO that nobody reads would keep the window waiting for ever: it is
// told at once instead.
TEST_F(WindowOutput, AFifoWithoutAReaderIsToldAtOnce) {
    fs::create_directories(folder);
    const fs::path fifo = folder / "pipe.BMP";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    script->chooseFile(fifo.string());
    script->answerMessageBox(IDOK);
    command(CM_BITMAP);
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].text,
              "create error - bitmap not written\n" + fifo.string() + "\nNothing reads from this FIFO");
}

}  // namespace
