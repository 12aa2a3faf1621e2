// Rule files through the File menu: New, Open, Save, Save As and the
// description dialog, over real files in a folder of the test's own.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include "files/format/rule_file.h"
#include "files/rule_files.h"
#include "platform/core/wm_internal.h"
#include "platform/qt/views.h"
#include "platform/resource.h"
#include "program_fixture.h"
#include "tests/support/known_rule_file.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::knownRuleFile;
using testsupport::patchedRuleFile;

// Control id of the description dialog's edit box; the tests use it to read and set the typed text
// through the dialog.
constexpr int kEdit = 12;


// A sound file of `width` cells in a pattern of all four states.
Bytes fileOfWidth(size_t width, bool upwards = false, std::string description = "") {
    // Fills a record with a fixed rule and colour table and serialises it, so each test gets a
    // sound file from the same writer the program uses.
    RuleFileRecord r;
    r.description = std::move(description);
    r.rule = {0, 1, 2, 0, 1, 3, 3, 2, 3, 0};
    r.colours = {0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF};
    r.drawUpwards = upwards;
    r.cells.resize(width);
    // Cell i holds (7i + i/5) mod 4; the first four cells read 0, 3, 2, 1, so all four states
    // appear from the start, and the i/5 term keeps the pattern from repeating every four cells.
    for (size_t i = 0; i < width; ++i) r.cells[i] = static_cast<uint8_t>((i * 7 + i / 5) % 4);
    return serialiseRuleFile(r).bytes;
}

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened yields an empty vector rather
    // than an error.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    // trunc discards old contents, so a shorter file written over a longer one leaves no trailing
    // bytes.
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Reads the check mark of a menu item by its command id from the main window's menu.
bool checked(UINT id) { return (GetMenuState(GetMenu(mainWindow), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// Everything an Open may change, and what it must not.
struct Snapshot {
    RuleTable rule;
    ColourTable colours;
    int16_t upwards, width, runState, ruleType;
    std::vector<int16_t> start, page;
    std::string title, fileName, description;
    bool upwardsChecked;
    bool operator==(const Snapshot&) const = default;
};

}  // namespace

class RuleFileTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // mkdtemp replaces the XXXXXX in place with a unique name, so each test writes into a
        // folder of its own.
        char pattern[] = "/tmp/stratile-rulefiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // remove_all takes an error_code so a failed clean-up cannot throw out of TearDown before
        // the fixture's own TearDown runs.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        ProgramTest::TearDown();
    }

    fs::path dir;

    // The description dialog answered: `text` typed, then OK.
    void describeAs(std::string text) {
        // text is captured by value because the handler runs later, during command(), after
        // describeAs has returned.
        script->onModal([text](HWND dialog) {
            SetDlgItemText(dialog, kEdit, text.c_str());
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    }
    void saveAs(const fs::path& p, std::string description) {
        // The answers are queued in the order the program asks: the file chooser first, then the
        // description dialog, then the command that starts the Save As.
        script->chooseFile(p.string());
        describeAs(std::move(description));
        command(CM_SAVEAS);
    }
    // Open with the description box answered.
    void open(const fs::path& p) {
        script->chooseFile(p.string());
        // Open always shows the file's description in a message box, so an OK is queued for it.
        script->answerMessageBox(IDOK);
        command(CM_OPEN);
    }

    Snapshot snapshot() {
        const AutomatonState& a = automaton;
        // The start and page lines are copied for lineCapacity entries, more than the current
        // width, so an Open that wrote past the width would show up as a difference.
        return {a.ruleTable,
                a.colourTable,
                a.drawUpwards,
                a.lineWidth,
                a.runState,
                a.ruleType,
                {a.startLine, a.startLine + a.lineCapacity},
                {a.pageLine, a.pageLine + a.lineCapacity},
                title(),
                ruleFileName,
                ruleDescription,
                checked(CM_UPWARDS)};
    }

    // The client area as it shows now, counter included.
    std::vector<COLORREF> picture() {
        std::vector<COLORREF> out;
        // Copies clientWidth pixels from each row of the drawing surface, top to bottom, into one
        // flat vector that can be compared whole.
        for (int y = 0; y < clientHeight(); ++y) out.insert(out.end(), surface().row(y), surface().row(y) + clientWidth());
        return out;
    }
    void clearWindow() {
        // Invalidating with erase set and then pumping makes the program repaint the cleared
        // client area, so the picture starts the same way both times.
        InvalidateRect(mainWindow, nullptr, TRUE);
        pump();
    }
};

TEST_F(RuleFileTest, SaveAsThenOpenBringsBackTheRunAndItsPicture) {
    command(CM_XMASTREES);  // Draw Upwards on
    clearWindow();
    // Forty passes after clearing give the picture that is later reproduced from the saved file.
    passes(40);
    const std::vector<COLORREF> before = picture();
    const Snapshot saved = snapshot();

    const fs::path file = dir / "trees.RUL";
    saveAs(file, "Christmas");
    EXPECT_TRUE(script->boxes.empty());  // a new name: no question from the program
    EXPECT_EQ(ruleFileName, file.string());
    EXPECT_EQ(title(), saved.title);     // saving leaves the title alone
    // The file is 33 fixed bytes, plus the description's 9 characters and its zero byte (10), plus
    // one byte for each of the 1024 cells.
    EXPECT_EQ(readFile(file).size(), 33u + 10u + 1024u);

    // A different preset and a new run change the state, so the Open below has something to
    // restore.
    command(CM_RIVERS);
    command(CM_NEWRUN);
    passes(3);
    automaton.ruleType = RuleEnhanced2;
    open(file);

    // Exactly one message box, the description, comes up; a successful open raises no other box.
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].text, "Christmas");
    EXPECT_EQ(script->boxes[0].caption, "Rule File Description");
    EXPECT_EQ(script->boxes[0].flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(title(), "STRATILE - File trees.RUL Rule 0313102313");
    EXPECT_EQ(automaton.runState, Rerun);
    EXPECT_EQ(automaton.ruleType, RuleEnhanced2);  // not kept in a file
    EXPECT_EQ(automaton.ruleTable, saved.rule);
    EXPECT_EQ(automaton.colourTable, saved.colours);
    EXPECT_EQ(automaton.drawUpwards, 1);
    // Only the first 1024 entries are compared, the width the file holds, out of the lineCapacity
    // entries in the snapshot.
    EXPECT_EQ(cells(automaton.startLine), std::vector<int16_t>(saved.start.begin(), saved.start.begin() + 1024));

    clearWindow();
    passes(40);
    // Replaying the restored rule, colours and start line from a cleared window must reproduce the
    // same pixels, counter included.
    EXPECT_EQ(picture(), before);

    // Both dialogs as asked for: rule files first, .RUL added, no overwrite prompt.
    ASSERT_EQ(script->fileDialogs.size(), 2u);
    // The save and the open dialogs share the filter list, owner, default extension and the
    // absence of an overwrite prompt, since the program asks its own replace question.
    for (const plat::FileDialogRequest& r : script->fileDialogs) {
        using Filters = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(r.owner, mainWindow);
        EXPECT_EQ(r.filters, (Filters{{"Rule files (*.RUL)", "*.RUL"}, {"All files (*.*)", "*.*"}}));
        EXPECT_EQ(r.filterIndex, 1);
        EXPECT_EQ(r.defaultExtension, "RUL");
        EXPECT_FALSE(r.overwritePrompt);
    }
    // The first dialog was the save for Save As, which may create a file; the second was the open,
    // which needs an existing file.
    EXPECT_TRUE(script->fileDialogs[0].save && script->fileDialogs[0].createPrompt);
    EXPECT_FALSE(script->fileDialogs[0].mustExist);
    EXPECT_TRUE(!script->fileDialogs[1].save && script->fileDialogs[1].mustExist);
    EXPECT_FALSE(script->fileDialogs[1].createPrompt);
}

TEST_F(RuleFileTest, SaveWritesTheLayoutByteForByteAfterTheDescriptionDialog) {
    AutomatonState& a = automaton;
    // These automaton values are set to match the bytes of knownRuleFile, so the file written can
    // be compared byte for byte.
    a.ruleTable = {0, 2, 3, 1, 1, 2, 3, 0, 0, 3};
    a.colourTable = {0x000000, 0xFF0000, 0xFF00FF, 0xFFFFFF};
    a.drawUpwards = 1;
    a.lineWidth = 6;
    const int16_t line[] = {2, 2, 1, 3, 3, 3};
    std::copy(std::begin(line), std::end(line), a.startLine);
    const fs::path file = dir / "known.RUL";
    // With a current file name set, Save writes straight to it and shows no file dialog.
    std::strcpy(ruleFileName, file.c_str());

    script->onModal([](HWND dialog) {
        plat::WindowView v;
        ASSERT_TRUE(plat::viewWindow(dialog, &v));
        EXPECT_EQ(v.text, "");
        EXPECT_EQ(v.style & WS_CAPTION, WS_DLGFRAME);  // a frame, no title bar
        EXPECT_TRUE(v.style & WS_POPUP);
        // The edit box is checked for an 80-character limit and no horizontal autoscroll, and it
        // starts empty.
        ASSERT_TRUE(plat::viewWindow(GetDlgItem(dialog, kEdit), &v));
        EXPECT_EQ(v.textLimit, 80);
        EXPECT_EQ(v.style & ES_AUTOHSCROLL, 0u);
        EXPECT_EQ(v.text, "");
        char label[64];
        // The dialog's first child is its label.
        GetWindowText(plat::findWindow(dialog)->children[0], label, sizeof label);
        EXPECT_STREQ(label, "Give a Description for this Rule File");
        // OK is the only way out: Escape and closing do nothing.
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        SendMessage(dialog, WM_CLOSE, 0, 0);
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        EXPECT_TRUE(IsWindowVisible(dialog));
        SetDlgItemText(dialog, kEdit, "Hi");
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(CM_SAVE);
    EXPECT_TRUE(script->fileDialogs.empty());
    EXPECT_EQ(readFile(file), knownRuleFile);
    EXPECT_STREQ(ruleDescription, "Hi");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(RuleFileTest, TheDescriptionKeepsAtMost79CharactersAndLivesFromOneSaveToTheNext) {
    // An opened file's long description shows cut to the edit box's 80 and
    // is saved as 79 and a zero byte.
    const fs::path file = dir / "long.RUL";
    // The file starts with an empty description, so its length field is 0 and nothing lies between
    // the length and the rule.
    Bytes longer = fileOfWidth(1024);  // the reader takes more than the writer writes
    // The length is set to 201 and 201 bytes are inserted at offset 4; the last of them, offset
    // 204, becomes the zero byte, leaving 200 'd' characters plus the terminator.
    longer[2] = 201;
    longer.insert(longer.begin() + 4, 201, 'd');
    longer[4 + 200] = 0;
    writeFile(file, longer);
    open(file);
    // The box shows all 200 characters; reading is not held to the edit box's limit.
    EXPECT_EQ(script->boxes.back().text, std::string(200, 'd'));
    std::string shown;
    script->answerMessageBox(IDOK);  // replace
    script->onModal([&](HWND dialog) {
        char text[256];
        GetDlgItemText(dialog, kEdit, text, sizeof text);
        shown = text;
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(CM_SAVE);
    // The edit box keeps only its limit of 80 of the 200 characters when it is filled.
    EXPECT_EQ(shown, std::string(80, 'd'));
    Bytes b = readFile(file);
    // The length field is 80 (low byte 80, high byte 0), counting 79 characters and the zero byte
    // that ends them at offset 83.
    EXPECT_EQ(b[2], 80);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4 + 79], 0);
    EXPECT_EQ(std::string(ruleDescription), std::string(79, 'd'));

    // New keeps the description; a file without one empties it.
    command(CM_NEW);
    EXPECT_EQ(ruleFileName[0], 0);
    script->chooseFile((dir / "plain.RUL").string());
    script->onModal([&](HWND dialog) {
        char text[256];
        GetDlgItemText(dialog, kEdit, text, sizeof text);
        shown = text;
        SetDlgItemText(dialog, kEdit, "");
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(CM_SAVE);  // no current file: Save is Save As
    EXPECT_EQ(shown, std::string(79, 'd'));
    // Two file dialogs in all: the Open at the start and this Save with no current file; the
    // earlier Save went straight to the opened file.
    EXPECT_EQ(script->fileDialogs.size(), 2u);
    b = readFile(dir / "plain.RUL");
    // An empty description is written as length 0 with no bytes at all.
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 0);
    open(dir / "plain.RUL");
    EXPECT_EQ(script->boxes.back().text, "");
}

TEST_F(RuleFileTest, ADamagedOrUnreadableFileChangesNothingAndSaysWhatIsWrong) {
    struct Case {
        std::string name;
        Bytes bytes;
        std::string says;
    };
    // Patches are made to the known file, whose description "Hi" sits at offsets 4 and 5 with its
    // zero byte at 6, the rule at 7 to 16, the width at 34 and the cells from 36; two-byte fields
    // are little-endian, so {0x2C, 0x01} is 300, {0xFF, 0x7F} is 32767, {0x00, 0x80} is -32768 and
    // {0xD0, 0x07} is 2000. A length of -1 is read as no description, so reading goes on from
    // offset 4, where 'H' is taken as a rule state above 3.
    std::vector<Case> cases = {
        {"bad magic", patchedRuleFile(0, 2, {'R', 'V'}), "this is not a rule file"},
        {"empty", {}, "this is not a rule file"},
        {"negative description length before a description", patchedRuleFile(2, 2, {0xFF, 0xFF}), "states are 0 to 3"},
        {"description longer than its buffer", patchedRuleFile(2, 2, {0x2C, 0x01}), "at most 256"},
        {"huge description length", patchedRuleFile(2, 2, {0xFF, 0x7F}), "at most 256"},
        {"description without its zero byte", patchedRuleFile(6, 1, {'!'}), "no zero byte"},
        {"rule byte above 3", patchedRuleFile(7 + 4, 1, {4}), "states are 0 to 3"},
        {"cell byte above 3", patchedRuleFile(36 + 5, 1, {0xFF}), "states are 0 to 3"},
        {"width 0", patchedRuleFile(34, 2, {0, 0}), "at least 2 cells"},
        {"width 1", patchedRuleFile(34, 2, {1, 0}), "at least 2 cells"},
        {"negative width", patchedRuleFile(34, 2, {0x00, 0x80}), "at least 2 cells"},
        {"width above the screen's without its cells", patchedRuleFile(34, 2, {0xD0, 0x07}), "cut short"},
    };
    // Every prefix of the known file shorter than the whole is a case; a single byte cannot even
    // hold the two-byte mark, so only that one is named as not a rule file.
    for (size_t n = 1; n < knownRuleFile.size(); ++n)
        cases.push_back({"cut at " + std::to_string(n),
                         Bytes(knownRuleFile.begin(), knownRuleFile.begin() + static_cast<std::ptrdiff_t>(n)),
                         n < 2 ? "this is not a rule file" : "cut short"});

    // A state that differs from every file's: a current file, a run going on.
    const fs::path good = dir / "good.RUL";
    // A 700-cell upward file opened and a run started give a state that matches none of the cases,
    // so any partial load would be visible.
    writeFile(good, fileOfWidth(700, true, "good"));
    open(good);
    command(CM_RUN);
    passes(5);
    const Snapshot before = snapshot();
    ASSERT_EQ(before.width, 700);

    const fs::path bad = dir / "bad.RUL";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(bad, c.bytes);
        // The boxes are cleared for each case, so each case must produce exactly one box of its
        // own.
        script->boxes.clear();
        script->chooseFile(bad.string());
        script->answerMessageBox(IDOK);
        command(CM_OPEN);
        ASSERT_EQ(script->boxes.size(), 1u);
        EXPECT_NE(script->boxes[0].text.find(c.says), std::string::npos) << script->boxes[0].text;
        // The file's path follows a line break in the text.
        EXPECT_NE(script->boxes[0].text.find("\n" + bad.string()), std::string::npos) << "names the file";
        EXPECT_EQ(script->boxes[0].caption, "Stratile");
        EXPECT_EQ(script->boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_TRUE(snapshot() == before);
    }

    // Files that cannot be opened at all, told at once: a FIFO or a device
    // is never waited on.
    fs::create_directory(dir / "folder.RUL");
    // A FIFO would block an ordinary open until a writer appeared; the test expects it to be
    // refused at once.
    ASSERT_EQ(mkfifo((dir / "pipe.RUL").c_str(), 0600), 0);
    const std::pair<fs::path, std::string> unopened[] = {
        {dir / "missing.RUL", "cannot be opened: No such file or directory."},
        {dir / "folder.RUL", "cannot be opened: it is a directory."},
        {dir / "pipe.RUL", "cannot be opened: it is a FIFO, not a file."},
        {"/dev/zero", "cannot be opened: it is a device, not a file."},
    };
    for (const auto& [path, says] : unopened) {
        SCOPED_TRACE(path.string());
        script->boxes.clear();
        script->chooseFile(path.string());
        script->answerMessageBox(IDOK);
        command(CM_OPEN);
        ASSERT_EQ(script->boxes.size(), 1u);
        EXPECT_EQ(script->boxes[0].text, "The file " + path.string() + " " + says);
        EXPECT_EQ(script->boxes[0].caption, "Stratile");
        EXPECT_TRUE(snapshot() == before);
    }

    // A cancelled dialog changes nothing and asks nothing.
    script->boxes.clear();
    // With the file dialog cancelled there is no file to read, and no box is shown.
    script->cancelFileDialog();
    command(CM_OPEN);
    EXPECT_TRUE(script->boxes.empty());
    EXPECT_TRUE(snapshot() == before);
}

// Old files travelled padded to a block size, and some carry a negative
// description length: they open as their fields say.
TEST_F(RuleFileTest, PaddedCopiesAndANegativeDescriptionLengthOpen) {
    Bytes padded = fileOfWidth(700, true, "padded");
    // Padding to one mebibyte with 0x1A bytes checks that trailing data after the cells is
    // ignored, whatever the file's length.
    padded.resize(1 << 20, 0x1A);  // far larger than any rule file
    Bytes negative = fileOfWidth(700, true);
    // A length of 0xFFFF, read as -1, is taken as no description; the rest of the file is
    // unchanged, so it still opens.
    negative[2] = negative[3] = 0xFF;
    for (const auto& [bytes, description] : {std::pair{padded, std::string("padded")}, std::pair{negative, std::string()}}) {
        SCOPED_TRACE(description);
        writeFile(dir / "old.RUL", bytes);
        script->boxes.clear();
        open(dir / "old.RUL");
        ASSERT_EQ(script->boxes.size(), 1u);
        EXPECT_EQ(script->boxes[0].text, description);
        EXPECT_EQ(script->boxes[0].caption, "Rule File Description");
        EXPECT_EQ(automaton.lineWidth, 700);
        // The expected cells come from parsing an unpadded file built the same way, so both cases
        // are checked against the same 700 cells.
        const RuleFileRecord r = parseRuleFile(fileOfWidth(700, true)).record;
        for (int i = 0; i < 700; ++i) ASSERT_EQ(automaton.startLine[i], r.cells[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(automaton.drawUpwards, 1);
    }
}

TEST_F(RuleFileTest, AFileFromANarrowerScreenMakesEveryLaterLineThatWide) {
    const fs::path file = dir / "narrow.RUL";
    writeFile(file, fileOfWidth(640));
    // Cells past position 640 are kept to show that later commands leave them untouched once the
    // line is narrower.
    const std::vector<int16_t> beyond(automaton.startLine + 640, automaton.startLine + 1024);
    open(file);
    EXPECT_EQ(automaton.lineWidth, 640);
    clearWindow();
    passes(2);
    EXPECT_TRUE(rowShows(automaton.topRow, cells(automaton.startLine)));
    // Position 640 lies just past the last cell, so it keeps the cleared window's white.
    EXPECT_EQ(pixel(640, automaton.topRow), RGB(255, 255, 255));  // nothing drawn past the line

    command(CM_NEW);
    EXPECT_EQ(automaton.lineWidth, 640);
    EXPECT_EQ(title(), "STRATILE - Rule 0120133230");
    command(CM_RIVERS);  // a random start line, as wide as the line
    // The random start line fills only the 640 cells of the width; the entries beyond stay as they
    // were before the open.
    EXPECT_EQ(std::vector<int16_t>(automaton.startLine + 640, automaton.startLine + 1024), beyond);
    command(CM_SHIFT);
    command(CM_NEWRUN);
    passes(3);
    EXPECT_EQ(automaton.lineWidth, 640);

    script->chooseFile((dir / "again.RUL").string());
    describeAs("");
    command(CM_SAVEAS);
    // The saved file holds 33 fixed bytes and 640 cells, with no description bytes since the
    // description is empty.
    EXPECT_EQ(readFile(dir / "again.RUL").size(), 33u + 640u);
}

TEST_F(RuleFileTest, AFileFromAWiderScreenIsCutToTheLineBuffersAndTheUserIsTold) {
    const fs::path file = dir / "wide.RUL";
    const Bytes wide = fileOfWidth(1500);
    writeFile(file, wide);
    script->chooseFile(file.string());
    // Two OKs are queued in the order the boxes come: first the warning about the cut, then the
    // description.
    script->answerMessageBox(IDOK);  // the cut
    script->answerMessageBox(IDOK);  // the description
    command(CM_OPEN);
    ASSERT_EQ(script->boxes.size(), 2u);
    const testsupport::MessageBoxCall& cut = script->boxes[0];
    EXPECT_NE(cut.text.find("1500"), std::string::npos) << cut.text;
    EXPECT_NE(cut.text.find("1024"), std::string::npos) << cut.text;
    EXPECT_EQ(cut.caption, "Stratile");
    EXPECT_EQ(cut.flags, MB_OK | MB_ICONEXCLAMATION);
    // The 1500 cells are cut to the 1024 the line buffers hold, and those 1024 are the file's
    // first ones.
    EXPECT_EQ(automaton.lineWidth, 1024);
    const RuleFileRecord r = parseRuleFile(wide).record;
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(automaton.startLine[i], r.cells[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(automaton.runState, Rerun);
    EXPECT_EQ(std::string(ruleFileName), file.string());
}

TEST_F(RuleFileTest, SaveOfAnExistingFileAsksBeforeReplacingIt) {
    const fs::path file = dir / "kept.RUL";
    const Bytes original = fileOfWidth(1024, false, "original");
    writeFile(file, original);
    open(file);
    // A preset changes the rule, so a later save can be told apart from the original file.
    command(CM_TENDRILS);

    // Answering Cancel to the replace question must stop the save before the description dialog,
    // leaving the file's bytes untouched.
    script->answerMessageBox(IDCANCEL);
    command(CM_SAVE);
    ASSERT_EQ(script->boxes.size(), 2u);
    EXPECT_EQ(script->boxes[1].text, "Rule file exists already, replace?");
    EXPECT_EQ(script->boxes[1].caption, "Stratile");
    EXPECT_EQ(script->boxes[1].flags, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_TRUE(script->modalDialogs.empty());  // no description asked
    EXPECT_EQ(readFile(file), original);

    script->answerMessageBox(IDOK);
    describeAs("replaced");
    command(CM_SAVE);
    const RuleFileRead read = parseRuleFile(readFile(file));
    ASSERT_TRUE(read.status.ok());
    EXPECT_EQ(read.record.description, "replaced");
    // The rule written is the one the preset set, not the one the file held.
    EXPECT_EQ(read.record.rule, (std::array<uint8_t, 10>{0, 2, 2, 3, 0, 1, 0, 0, 3, 3}));
}

TEST_F(RuleFileTest, SaveAsToAnExistingFileAnsweredCancelWritesNothingYetKeepsTheName) {
    const fs::path other = dir / "other.RUL";
    const Bytes original = fileOfWidth(300);
    writeFile(other, original);
    script->chooseFile(other.string());
    // Cancel on the replace question writes nothing, yet the chosen name still becomes the current
    // file.
    script->answerMessageBox(IDCANCEL);
    command(CM_SAVEAS);
    EXPECT_EQ(script->boxes.at(0).text, "Rule file exists already, replace?");
    EXPECT_EQ(readFile(other), original);
    EXPECT_EQ(std::string(ruleFileName), other.string());

    script->answerMessageBox(IDOK);  // Save targets that file, and asks again
    describeAs("");
    command(CM_SAVE);
    // Save reuses that name without a new file dialog, and asks the replace question again: two
    // boxes in all.
    EXPECT_EQ(script->fileDialogs.size(), 1u);
    EXPECT_EQ(script->boxes.size(), 2u);
    EXPECT_EQ(readFile(other).size(), 33u + 1024u);
}

TEST_F(RuleFileTest, AFailedSaveLeavesTheOldFileWholeAndSaysSo) {
    const Bytes old = fileOfWidth(6, false, "old");
    struct Case {
        std::string name;
        fs::path target;
        bool exists;
        // before and after hooks set up and undo a case's fault around the command, so a resource
        // limit cannot leak into the next case.
        std::function<void()> before, after;
    };
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit savedLimit = limit;
    void (*savedSignal)(int) = nullptr;
    writeFile(dir / "afile", {1, 2, 3});
    fs::create_directory(dir / "folder.RUL");
    const Case cases[] = {
        // The disk fills up part way: files may not grow past 64 bytes.
        {"full disk", dir / "old.RUL", true,
         [&] {
             // SIGXFSZ is ignored so a write past the size limit fails with an error instead of
             // ending the test process.
             savedSignal = std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = limit;
             small.rlim_cur = 64;
             // Any file may grow to 64 bytes at most, so the write stops part way.
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             // The old limit and signal handler are restored right after the command, before any
             // assertion can end the test early.
             setrlimit(RLIMIT_FSIZE, &savedLimit);
             std::signal(SIGXFSZ, savedSignal);
         }},
        {"folder that is a file", dir / "afile" / "x.RUL", false, [] {}, [] {}},
        // Not a file to replace: no question, and the save is refused.
        {"target that is a folder", dir / "folder.RUL", false, [] {}, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old file is written only for the case where one exists, since only that case expects
        // the replace question.
        if (c.exists) writeFile(c.target, old);
        const auto entries = [&] {
            std::vector<fs::path> out;
            for (const fs::directory_entry& e : fs::directory_iterator(dir)) out.push_back(e.path());
            std::sort(out.begin(), out.end());
            return out;
        };
        const std::vector<fs::path> folderBefore = entries();
        std::strcpy(ruleFileName, c.target.c_str());
        script->boxes.clear();
        // The answers are queued in the order asked: the replace question when the target exists,
        // then the description, then the failure box.
        if (c.exists) script->answerMessageBox(IDOK);  // replace
        describeAs("new");
        script->answerMessageBox(IDOK);  // the failure
        c.before();
        command(CM_SAVE);
        c.after();
        // Only the case with an existing target shows a replace question, so it has two boxes and
        // the others one.
        ASSERT_EQ(script->boxes.size(), c.exists ? 2u : 1u);
        const testsupport::MessageBoxCall& failure = script->boxes.back();
        EXPECT_NE(failure.text.find("could not be saved"), std::string::npos) << failure.text;
        EXPECT_NE(failure.text.find(c.target.string()), std::string::npos) << failure.text;
        EXPECT_EQ(failure.caption, "Stratile");
        EXPECT_EQ(failure.flags, MB_OK | MB_ICONEXCLAMATION);
        if (c.exists) {
            EXPECT_EQ(readFile(c.target), old);
        }
        EXPECT_EQ(entries(), folderBefore);  // no temporary file left behind
        // A failed save keeps the target as the current file name.
        EXPECT_EQ(std::string(ruleFileName), c.target.string());
    }
    // The folder in the target's place is still there: the refused save did not remove it.
    EXPECT_TRUE(fs::is_directory(dir / "folder.RUL"));
}

TEST_F(RuleFileTest, CheckMarksFollowTheOptionsAfterPresetsAndOpen) {
    command(CM_LOOP);
    EXPECT_TRUE(checked(CM_LOOP));
    // The preset turns Draw Upwards on and the loop off, and the marks must follow both.
    command(CM_XMASTREES);
    EXPECT_TRUE(checked(CM_UPWARDS));
    EXPECT_FALSE(checked(CM_LOOP));
    command(CM_UPWARDS);  // the mark showed the truth, so one toggle turns it off
    EXPECT_EQ(automaton.drawUpwards, 0);
    EXPECT_FALSE(checked(CM_UPWARDS));
    command(CM_FAULTLINES);
    EXPECT_TRUE(checked(CM_UPWARDS));
    command(CM_RIVERS);
    EXPECT_FALSE(checked(CM_UPWARDS));

    writeFile(dir / "up.RUL", fileOfWidth(1024, true));
    writeFile(dir / "down.RUL", fileOfWidth(1024, false));
    // Opening a file sets the Draw Upwards mark from the file's flag, in both directions.
    open(dir / "up.RUL");
    EXPECT_TRUE(checked(CM_UPWARDS));
    open(dir / "down.RUL");
    EXPECT_FALSE(checked(CM_UPWARDS));
}

TEST_F(RuleFileTest, TheDescriptionDialogShowsNoTitleBarAndDrawsItsOwnDialogFrame) {
    // A current name makes Save go straight to the description dialog, whose frame is checked
    // while it is up.
    std::strcpy(ruleFileName, (dir / "framed.RUL").c_str());
    script->onModal([](HWND dialog) {
        plat::qt::TopLevelWidget* w = testsupport::qtBackend()->topLevelFor(dialog);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        // The widget draws a frame of its own 4 pixels wide on each side, so its size is the
        // view's plus 8 in each direction.
        EXPECT_EQ(w->ownFrame(), 4);
        // The view size is the dialog's 210 by 60 dialog units converted to pixels.
        EXPECT_EQ(w->view()->size(), QSize(plat::dialogUnitsToPixelsX(210), plat::dialogUnitsToPixelsY(60)));
        EXPECT_EQ(w->size(), w->view()->size() + QSize(8, 8));
        const QImage frame = w->grab().toImage();
        // The outermost pixel is black, the next ring and the top edge are in the caption colour,
        // and an inner ring is black again.
        EXPECT_EQ(frame.pixelColor(0, 0), QColor(0, 0, 0));
        EXPECT_EQ(frame.pixelColor(1, 1), QColor(0, 0, 128));  // the caption colour
        EXPECT_EQ(frame.pixelColor(frame.width() - 2, 2), QColor(0, 0, 128));
        EXPECT_EQ(frame.pixelColor(3, 3), QColor(0, 0, 0));
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(CM_SAVE);
    // The About box keeps the title bar the window manager gives it.
    script->onModal([](HWND dialog) {
        plat::qt::TopLevelWidget* w = testsupport::qtBackend()->topLevelFor(dialog);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->windowFlags() & Qt::FramelessWindowHint);
        // The About box draws no frame of its own.
        EXPECT_EQ(w->ownFrame(), 0);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(CM_ABOUT);
}

// What is typed into the description crosses as the code page's bytes: an em
// dash and a euro sign are saved as 0x97 and 0x80 and show as themselves at
// the next save; a file's own bytes, one the code page leaves undefined among
// them, come back unchanged after an edit.
TEST_F(RuleFileTest, TheDescriptionKeepsItsCharactersThroughSaveAndOpenAndAFileKeepsItsBytes) {
    auto description = [](const fs::path& p) { return parseRuleFile(readFile(p)).record.description; };
    // The dialog answered by typing `typed` at the end of its box, then OK;
    // `shown` receives what the box showed first.
    auto typeAndSave = [&](UINT how, const QString& typed, QString* shown) {
        // shown points to the caller's QString, which outlives the handler, so writing through it
        // is fine.
        script->onModal([typed, shown](HWND dialog) {
            auto* box = qobject_cast<QLineEdit*>(testsupport::qtBackend()->widgetFor(GetDlgItem(dialog, kEdit)));
            ASSERT_NE(box, nullptr);
            if (shown) *shown = box->text();
            // end(false) moves the cursor to the end of the text without selecting, so the typed
            // text is added rather than replacing it.
            box->end(false);
            // A key event carrying text but no key code makes the box insert text it cannot get
            // from a single key, such as the em dash.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(box, &press);
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        command(how);
    };
    const fs::path typedFile = dir / "typed.RUL";
    script->chooseFile(typedFile.string());
    typeAndSave(CM_SAVEAS, QString::fromStdU16String(u"Rule \u2014 \u20AC" "5"), nullptr);
    // The em dash and euro sign are stored as 0x97 and 0x80, as the comment above says.
    EXPECT_EQ(description(typedFile), "Rule \x97 \x80" "5");
    open(typedFile);
    ASSERT_FALSE(script->boxes.empty());
    EXPECT_EQ(script->boxes.back().text, "Rule \x97 \x80" "5");
    QString shown;
    script->answerMessageBox(IDOK);  // replace it
    // On the second save the box first shows the stored bytes turned back into the original
    // characters.
    typeAndSave(CM_SAVE, " ok", &shown);
    EXPECT_EQ(shown.toStdU16String(), u"Rule \u2014 \u20AC" "5");
    EXPECT_EQ(description(typedFile), "Rule \x97 \x80" "5 ok");

    const fs::path theirs = dir / "theirs.RUL";
    // The file's description holds bytes written directly, among them 0x81 and 0x8D, which the
    // code page leaves undefined.
    writeFile(theirs, fileOfWidth(640, false, "\x81\x8D caf\xE9 \x99 \xFF"));
    open(theirs);
    script->chooseFile((dir / "mine.RUL").string());
    typeAndSave(CM_SAVEAS, "!", &shown);
    // The undefined bytes show as U+0081 and U+008D, and 0x99 as the trade mark sign, so each byte
    // maps to a character and back again.
    EXPECT_EQ(shown.toStdU16String(), u"\u0081\u008D caf\u00E9 \u2122 \u00FF");
    // After the edit every original byte is written back as it was, with the typed "!" added at
    // the end.
    EXPECT_EQ(description(dir / "mine.RUL"), "\x81\x8D caf\xE9 \x99 \xFF!");
}

// Calls freshProgram instead of the usual fixture setup, so WinMain can start the program from
// nothing; the folder is made the same way.
class RuleFileAtStartTest : public RuleFileTest {
protected:
    void SetUp() override {
        freshProgram();
        char pattern[] = "/tmp/stratile-rulefiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
};

TEST_F(RuleFileAtStartTest, ARuleFileNamedOnTheCommandLineOpensAsOpenWould) {
    const fs::path file = dir / "start.RUL";
    writeFile(file, fileOfWidth(640, false, "from the command line"));
    script->answerMessageBox(IDOK);  // the description
    std::string shownTitle;
    int16_t width = 0;
    // The first page is drawn and the run pauses: the program waits, and is closed.
    script->onWait([&] {
        shownTitle = title();
        width = automaton.lineWidth;
        PostMessage(mainWindow, WM_CLOSE, 0, 0);
    });
    // The rule file's path is passed as the command line; WinMain returns 0 once the WM_CLOSE
    // posted by the hook is handled.
    EXPECT_EQ(WinMain(1, 0, file.c_str(), SW_SHOWNORMAL), 0);
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_EQ(script->boxes[0].text, "from the command line");
    EXPECT_EQ(shownTitle, "STRATILE - File start.RUL Rule 0120133230");
    EXPECT_EQ(width, 640);
    // More than 100 generations show the first page was actually run before the wait.
    EXPECT_GT(runLoop.generation, 100);
}

// Whatever the file holds, the box about it comes up over a window that is
// on the screen with its toolbar drawn.
TEST_F(RuleFileAtStartTest, TheWindowAndItsToolbarAreDrawnBeforeTheBoxAboutTheFile) {
    writeFile(dir / "good.RUL", fileOfWidth(640, false, "a good one"));
    writeFile(dir / "bad.RUL", Bytes{'X', 'Y', 0, 0});
    // A good file, a damaged one and a missing one each bring a box: the description or an error.
    for (const char* name : {"good.RUL", "bad.RUL", "missing.RUL"}) {
        SCOPED_TRACE(name);
        // Each name needs a fresh program, since WinMain is run once per case.
        freshProgram();
        bool looked = false;
        // The hook runs at the moment a message box would come up, so the screen is checked before
        // anyone answers it.
        script->atMessageBox = [&](const testsupport::MessageBoxCall&) {
            looked = true;
            ASSERT_TRUE(IsWindowVisible(mainWindow));
            plat::qt::TopLevelWidget* shown = testsupport::qtBackend()->topLevelFor(mainWindow);
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isVisible());
            const int right = shown->view()->width() - 1;
            // The toolbar's face at the right end and its bottom border.
            EXPECT_EQ(pixel(right, 12), RGB(192, 192, 192));
            EXPECT_EQ(pixel(right, 26), RGB(0, 0, 0));
            // The New button's frame at the left.
            EXPECT_EQ(pixel(1 + 8 + 1, 1 + 1), RGB(0, 0, 0));
        };
        script->answerMessageBox(IDOK);
        script->onWait([] { PostMessage(mainWindow, WM_CLOSE, 0, 0); });
        EXPECT_EQ(WinMain(1, 0, (dir / name).c_str(), SW_SHOWNORMAL), 0);
        EXPECT_TRUE(looked);
        // The hook is reset so it does not fire for boxes in later tests.
        script->atMessageBox = nullptr;
    }
}

TEST_F(RuleFileAtStartTest, ANameLongerThanTheNameBufferIsRefused) {
    ASSERT_TRUE(startUp(1, 0, SW_SHOWNORMAL));
    const Snapshot before = snapshot();
    // A file name of 300 characters makes the full path longer than the 255 the name buffer takes.
    const std::string name = (dir / std::string(300, 'n')).string();
    script->answerMessageBox(IDOK);
    // openRuleFile is called directly, the path the command line takes, after startUp has built
    // the program.
    openRuleFile(name.c_str());
    ASSERT_EQ(script->boxes.size(), 1u);
    EXPECT_NE(script->boxes[0].text.find("longer than the 255 characters"), std::string::npos);
    EXPECT_TRUE(snapshot() == before);
}
