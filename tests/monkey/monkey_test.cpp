// The monkey: a seeded random sequence of commands, keys, mouse clicks and
// drags, zoom captures, dialogs answered at random and rule files from a table
// of valid and damaged ones, all through the program's real message dispatch,
// with the program's invariants checked after every step. A failure names the
// seed and the step, to be replayed with MONKEY_SEED and MONKEY_STEPS.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "atlas/atlas.h"
#include "controls/toolbar.h"
#include "files/format/rule_file.h"
#include "platform/core/input.h"
#include "platform/core/wm_internal.h"
#include "tests/mainwin/program_fixture.h"

namespace {

namespace fs = std::filesystem;

// Reads a base-ten number from the environment. An unset or empty variable gives the fallback;
// text with no leading digits gives 0, and anything after the digits is ignored, so "12x" reads as
// 12.
long environmentNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Every command id the menus and the toolbar send, a few the program has no
// use for, and the toolbar's own id.
const UINT kCommands[] = {11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 31, 32, 33, 34, 35, 36, 41, 42,
                          43, 44, 45, 46, 47, 48, 51, 52, 53, 27, 37, 61, 62, 63, 64, 65, 400, 0, 99, 600, 26,
                          38, 71, 72, 73, 74, 75, 76};
// Virtual-key codes used for both the main window and the dialogs. Letters and digits are given as
// their capital character codes.
const WPARAM kKeys[] = {VK_TAB, VK_SPACE, VK_RETURN, VK_ESCAPE, 'A', 'C', 'E', 'F', 'M', 'N', 'R', '0', '1', '2', '3'};
// Ids the dialogs' controls have.
const WPARAM kDialogIds[] = {1, 2, 10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 37, 45};

// The responder the test script calls when the program shows a message box, a file dialog or a
// modal dialog, or waits in a dialog's loop. One Mersenne Twister, seeded once, makes every random
// choice here and in MonkeyTest::step, so a seed replays the same run only while the program asks
// for answers in the same order.
class Monkey : public testsupport::Responder {
public:
    // The files are written in the constructor, so the folder must already exist; the test creates
    // it before making the Monkey.
    Monkey(uint32_t seed, const fs::path& folder) : random_(seed), folder_(folder) { makeFiles(); }

    // Uniform over 0 to n-1, so pick(4) gives 0, 1, 2 or 3. n must be at least 1, because a
    // distribution whose upper bound is below its lower one is undefined; callers guard pixel
    // sizes with std::max(1, ...).
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // True when pick(100) falls in 0 to percent-1, so chance(30) holds thirty times in a hundred.
    bool chance(int percent) { return pick(100) < percent; }

    // OK/Cancel boxes are answered either way at even odds. Every other kind of box gets IDOK,
    // whatever buttons it has.
    int messageBox(const testsupport::MessageBoxCall& call) override {
        ++boxes;
        if (call.buttons() == MB_OKCANCEL) return chance(50) ? IDOK : IDCANCEL;
        return IDOK;
    }

    bool fileDialog(const plat::FileDialogRequest& request, std::string* path) override {
        ++fileDialogs;
        // Three times in ten the user cancels, and the path is left untouched.
        if (chance(30)) return false;
        // Both lists are filled by makeFiles, so neither is empty and pick never gets 0. The open
        // list includes damaged files and one missing file.
        const std::vector<fs::path>& from = request.save ? saveNames_ : openNames_;
        *path = from[static_cast<size_t>(pick(static_cast<int>(from.size())))].string();
        return true;
    }

    void modalStarted(HWND dialog) override {
        ++dialogs;
        // Each new dialog starts with a wait count of 0. The innermost dialog is kept at the back.
        dialogs_.push_back({dialog, 0});
    }

    // The dialog's loop waits: act in it, and see that it ends eventually,
    // the way a user would: OK, then Cancel, then giving up.
    void waiting() override {
        // Drops dialogs that have been destroyed or hidden since the last wait, so when a nested
        // dialog ends, the one under it becomes the back again.
        while (!dialogs_.empty() && !(IsWindow(dialogs_.back().first) && IsWindowVisible(dialogs_.back().first)))
            dialogs_.pop_back();
        if (dialogs_.empty()) {
            ADD_FAILURE() << "the program waited outside a dialog";
            return;
        }
        // These names refer into the stored pair, so ++waits updates the count kept in dialogs_.
        auto& [dialog, waits] = dialogs_.back();
        ++waits;
        // Waits 1 to 30 act at random. Waits 31 to 40 post IDOK on odd counts and IDCANCEL on even
        // ones, so 31 posts IDOK and 32 posts IDCANCEL. From wait 41 the dialog is ended with -1
        // and counted in forcedEnds.
        if (waits > 40) {
            EndDialog(dialog, -1);
            ++forcedEnds;
        } else if (waits > 30) {
            PostMessage(dialog, WM_COMMAND, waits % 2 ? IDOK : IDCANCEL, 0);
        } else {
            actIn(dialog);
        }
    }

    void actIn(HWND dialog) {
        RECT r;
        GetClientRect(dialog, &r);
        // Choices 0 to 3 each act; a pick of 4, one time in five, does nothing.
        switch (pick(5)) {
        case 0: PostMessage(dialog, WM_COMMAND, kDialogIds[pick(std::size(kDialogIds))], 0); break;
        // The flag is true for a press and false for a release. Releases come three times in ten,
        // so presses without releases, and releases without presses, both occur.
        case 1: plat::keyInput(dialog, chance(70), kKeys[pick(std::size(kKeys))]); break;
        case 2: {
            const plat::MouseEvent events[] = {plat::MouseEvent::Move, plat::MouseEvent::LeftDown,
                                               plat::MouseEvent::LeftUp, plat::MouseEvent::LeftDoubleClick};
            // Coordinates fall inside the client rectangle; std::max keeps the range at least 1
            // wide for a zero-sized client.
            plat::mouseInput(dialog, events[pick(4)], pick(std::max(1, static_cast<int>(r.right))),
                             pick(std::max(1, static_cast<int>(r.bottom))));
            break;
        }
        case 3:
            // Acts only when the dialog has a control with id 12; otherwise GetDlgItem returns
            // null and nothing is sent.
            if (HWND edit = GetDlgItem(dialog, 12)) plat::controlTextEdited(edit, randomText().c_str());
            break;
        default: break;  // the user hesitates
        }
    }

    std::string randomText() {
        // Eight times in ten only the digits 0 to 3 are used; otherwise a space, '4' and 'x' can
        // appear too.
        const char* alphabet = chance(80) ? "0123" : "0123 4x";
        // The length is 0 to 11 nine times in ten, else 0 to 99, so empty text occurs. The zeros
        // are placeholders, each replaced below.
        std::string text(static_cast<size_t>(pick(chance(10) ? 100 : 12)), '0');
        for (char& c : text) c = alphabet[pick(static_cast<int>(std::strlen(alphabet)))];
        return text;
    }

    // Counters printed at the end of the test. restarts is kept by MonkeyTest, not by the Monkey
    // itself.
    int forcedEnds = 0, dialogs = 0, boxes = 0, fileDialogs = 0, restarts = 0;

private:
    // Every file written is also offered to open dialogs. Write failures are not checked.
    void write(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        openNames_.push_back(path);
    }

    // Valid files of several widths (narrower, equal and wider than the
    // screen), damaged ones, one that is not there.
    void makeFiles() {
        RuleFileRecord record;
        record.rule = {0, 1, 2, 0, 1, 3, 3, 2, 3, 0};
        record.colours = {0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF};
        // The cells follow i*7%4, so width 7 gives 0 3 2 1 0 3 2. Only width 7 is odd, so only
        // w7.RUL draws upwards.
        for (int width : {2, 7, 640, 1024, 1500}) {
            record.cells.assign(static_cast<size_t>(width), 0);
            for (size_t i = 0; i < record.cells.size(); ++i) record.cells[i] = static_cast<uint8_t>(i * 7 % 4);
            record.description = "width ";
            record.description += std::to_string(width);
            record.drawUpwards = width % 2;
            write(folder_ / ("w" + std::to_string(width) + ".RUL"), serialiseRuleFile(record).bytes);
        }
        // The damaged files all start from the last record serialised, the one of width 1500.
        std::vector<uint8_t> good = serialiseRuleFile(record).bytes;
        std::vector<uint8_t> bad = good;
        bad[0] = 'X';
        write(folder_ / "magic.RUL", bad);
        // Only the first 20 bytes are kept.
        write(folder_ / "short.RUL", std::vector<uint8_t>(good.begin(), good.begin() + 20));
        bad = good;
        bad[2] = 0xFF;
        bad[3] = 0x7F;  // a huge description length
        write(folder_ / "length.RUL", bad);
        bad = good;
        // Only the final byte changes, to 9; every cell written above is 0 to 3.
        bad.back() = 9;
        write(folder_ / "cell.RUL", bad);
        write(folder_ / "empty.RUL", {});
        // Offered to open dialogs but never written, so opening it fails.
        openNames_.push_back(folder_ / "missing.RUL");
        // picture.BMP is listed twice, so it is chosen two times in six. w640.RUL overwrites a
        // valid file that can be opened later. The path in a folder that does not exist makes
        // saving fail.
        for (const char* name : {"saved.RUL", "w640.RUL", "picture.BMP", "picture.BMP", "picture.png"})
            saveNames_.push_back(folder_ / name);
        saveNames_.push_back("/nonexistent-folder/x.RUL");
    }

    std::mt19937 random_;
    fs::path folder_;
    std::vector<fs::path> openNames_, saveNames_;
    std::vector<std::pair<HWND, int>> dialogs_;
};

class MonkeyTest : public ProgramTest {
protected:
    ::testing::AssertionResult invariants() {
        // Returns the first broken rule it finds, with the value that broke it, or success.
        const AutomatonState& a = automaton;
        if (a.lineWidth < 2 || a.lineWidth > a.lineCapacity)
            return ::testing::AssertionFailure() << "line width " << a.lineWidth << " of " << a.lineCapacity;
        for (int16_t e : a.ruleTable)
            if (e < 0 || e > 3) return ::testing::AssertionFailure() << "rule entry " << e;
        // Only the first lineWidth cells of each line are checked; cells past that, up to
        // lineCapacity, may hold anything.
        for (const int16_t* line : {a.startLine, a.pageLine, a.currentLine})
            for (int i = 0; i < a.lineWidth; ++i)
                if (line[i] < 0 || line[i] > 3)
                    return ::testing::AssertionFailure() << "cell " << i << " holds " << line[i];
        // Relies on the run states being declared in order from Starting to RestartPage.
        if (a.runState < Starting || a.runState > RestartPage)
            return ::testing::AssertionFailure() << "run state " << a.runState;
        HMENU menu = GetMenu(mainWindow);
        const struct {
            UINT id;
            int16_t flag;
        } marks[] = {{CM_UPWARDS, a.drawUpwards}, {CM_LOOP, a.loopRun}, {CM_SKIPTOP, a.skipTopRows}};
        for (const auto& m : marks)
            if (((GetMenuState(menu, m.id, MF_BYCOMMAND) & MF_CHECKED) != 0) != (m.flag != 0))
                return ::testing::AssertionFailure() << "the check mark of " << m.id << " is not its flag";
        // The speed items are taken as consecutive ids. Exactly the one at CM_SPEEDFULL + speed
        // must be checked; with speed 2, that is CM_SPEEDFULL + 2 and no other.
        for (UINT id = CM_SPEEDFULL; id <= CM_SPEEDVERYSLOW; ++id)
            if (((GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0) != (id == CM_SPEEDFULL + runLoop.speed))
                return ::testing::AssertionFailure() << "the speed's radio mark is not on " << CM_SPEEDFULL + runLoop.speed;
        if ((SendMessage(toolbarWindow, TBAR_ISCHECKED, CM_ZOOM, 0) != 0) != (a.zoomMode != 0))
            return ::testing::AssertionFailure() << "the Zoom button's check is not the zoom mode";
        // The atlas is the one window that may stay open beside the main one.
        for (HWND top : plat::topLevelWindows())
            if (top != mainWindow && top != atlasWindow) {
                // GetWindowText cuts the caption to the buffer. Only the first stray window is
                // reported.
                char caption[80];
                GetWindowText(top, caption, sizeof caption);
                return ::testing::AssertionFailure() << "a window is left behind: \"" << caption << "\"";
            }
        return ::testing::AssertionSuccess();
    }

    // An Exit command can destroy the main window. The remaining messages are pumped, the program
    // is shut down and built again, and strictness and the responder are set on script once more,
    // as at the start of the test.
    void restartIfEnded() {
        if (IsWindow(mainWindow)) return;
        ++monkey->restarts;
        pump();
        shutDown();
        freshProgram();
        script->setStrict(false);
        script->setResponder(monkey.get());
        ASSERT_TRUE(startUp(1, 0, SW_SHOWNORMAL));
        pump();
    }

    void step() {
        Monkey& m = *monkey;
        RECT client;
        GetClientRect(mainWindow, &client);
        // At least 1, so pick gets a valid range even for an empty client area.
        const int w = std::max(1, static_cast<int>(client.right)), h = std::max(1, static_cast<int>(client.bottom));
        // Cases 0 and 1 both post a command, so a quarter of all steps are commands. Case 7 does
        // nothing.
        switch (m.pick(8)) {
        case 0:
        // The commands include 0 and ids the program has no use for.
        case 1: PostMessage(mainWindow, WM_COMMAND, static_cast<WPARAM>(kCommands[m.pick(std::size(kCommands))]), 0); break;
        case 2: plat::keyInput(mainWindow, m.chance(60), kKeys[m.pick(std::size(kKeys))]); break;
        case 3: {
            const plat::MouseEvent events[] = {plat::MouseEvent::Move, plat::MouseEvent::LeftDown,
                                               plat::MouseEvent::LeftUp, plat::MouseEvent::LeftDoubleClick};
            plat::mouseInput(mainWindow, events[m.pick(4)], m.pick(w), m.pick(h));
            break;
        }
        case 4: {  // a drag over the toolbar
            // The press lands in a 300 by 28 area. The moves and the release land in a larger 320
            // by 40 one, so a drag can end off the button it began on.
            plat::mouseInput(mainWindow, plat::MouseEvent::LeftDown, m.pick(300), m.pick(28));
            for (int i = m.pick(5); i > 0; --i) plat::mouseInput(mainWindow, plat::MouseEvent::Move, m.pick(320), m.pick(40));
            plat::mouseInput(mainWindow, plat::MouseEvent::LeftUp, m.pick(320), m.pick(40));
            break;
        }
        case 5: {  // a zoom capture anywhere
            if (!automaton.zoomMode) PostMessage(mainWindow, WM_COMMAND, CM_ZOOM, 0);
            plat::mouseInput(mainWindow, plat::MouseEvent::Move, m.pick(w), m.pick(h));
            // The click can fall up to 30 pixels outside the client area. With w = 100, pick(160)
            // - 30 gives -30 to 129.
            plat::mouseInput(mainWindow, plat::MouseEvent::LeftDoubleClick, m.pick(w + 60) - 30, m.pick(h + 60) - 30);
            break;
        }
        case 6:
            // Only one time in ten of its share: the client becomes 50 to 1049 wide and 40 to 739
            // high.
            if (m.chance(10)) plat::clientResized(mainWindow, 50 + m.pick(1000), 40 + m.pick(700));
            break;
        default: break;
        }
        pump();
        // Zero to nineteen idle passes, stopping early once the main window is gone.
        for (int i = m.pick(20); i > 0 && IsWindow(mainWindow); --i) {
            idlePass();
            pump();
        }
    }

    std::unique_ptr<Monkey> monkey;
};

TEST_F(MonkeyTest, KeepsEveryInvariantWhateverItIsGiven) {
    const uint32_t seed = static_cast<uint32_t>(environmentNumber("MONKEY_SEED", 20261216));
    const long steps = environmentNumber("MONKEY_STEPS", 4000);
    // The folder carries the seed and the process id, so runs side by side do not share files.
    // Anything left from an earlier run is removed first.
    const fs::path folder = fs::temp_directory_path() / ("stratile-monkey-" + std::to_string(seed) + "-" +
                                                        std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    monkey = std::make_unique<Monkey>(seed, folder);
    script->setStrict(false);
    script->setResponder(monkey.get());
    for (long i = 0; i < steps; ++i) {
        step();
        // Runs before the checks, so an Exit is not taken as a failure. The checks are skipped
        // only while there is no main window.
        restartIfEnded();
        ::testing::AssertionResult ok = IsWindow(mainWindow) ? invariants() : ::testing::AssertionSuccess();
        if (!ok) {
            // MONKEY_STEPS=i+1 replays every step up to and including the one that failed.
            ADD_FAILURE() << ok.message() << "\n  at step " << i << "; replay with MONKEY_SEED=" << seed
                          << " MONKEY_STEPS=" << i + 1;
            break;
        }
        // Also runs at step 0.
        if (i % 1000 == 0) testsupport::feedWatchdog();
    }
    std::printf("monkey: seed %u, %ld steps: %d dialogs (%d ended by force), %d message boxes, %d file dialogs, "
                "%d restarts after Exit\n",
                seed, steps, monkey->dialogs, monkey->forcedEnds, monkey->boxes, monkey->fileDialogs,
                monkey->restarts);
    // Detached before the folder goes, so the script no longer calls the Monkey.
    script->setResponder(nullptr);
    fs::remove_all(folder);
}

}  // namespace
