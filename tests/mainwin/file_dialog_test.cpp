// The open and save dialogs on Qt's file dialog, driven as a user would.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "platform/qt/backend.h"
#include "program_fixture.h"

namespace {

// Builds the request for rule files: opening requires an existing file and never prompts, while
// saving flips both flags, so mustExist and createPrompt are always opposite. filterIndex counts
// from 1, so 1 selects "Rule files".
plat::FileDialogRequest ruleFiles(bool save) {
    plat::FileDialogRequest r;
    r.owner = mainWindow;
    r.save = save;
    r.filters = {{"Rule files (*.RUL)", "*.RUL"}, {"All files (*.*)", "*.*"}};
    r.filterIndex = 1;
    r.defaultExtension = "RUL";
    r.mustExist = !save;
    r.createPrompt = save;
    return r;
}

// Runs `act` on the file dialog once it is up.
void whenDialogShows(std::function<void(QFileDialog*)> act) {
    // A zero-delay timer queued before the fileDialog call only fires once the dialog's modal loop
    // is running. That is why activeModalWidget can find the dialog; called directly, there would
    // be no modal widget yet.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // The failure is recorded without aborting the test, and nothing is clicked.
            ADD_FAILURE() << "no file dialog";
            return;
        }
        act(dialog);
    });
}

// Answers the next question box with `button`.
void answerQuestion(QMessageBox::StandardButton button, QString* text) {
    // Queued from inside a dialog callback, this timer fires after the accept has raised its
    // question box in a nested modal loop. `text` must stay alive until then, so callers pass a
    // local that outlives the fileDialog call.
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no question";
            return;
        }
        *text = box->text();
        box->button(button)->click();
    });
}

}  // namespace

TEST_F(ProgramTest, TheFileDialogMatchesTheFilterInBothCasesAndAllFilesMeansEveryFile) {
    QStringList rulePatterns, allPatterns;
    bool caseSensitive = true;
    whenDialogShows([&](QFileDialog* dialog) {
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(dialog->selectedNameFilter(), "Rule files (*.RUL)");
        rulePatterns = model->nameFilters();
        // Without the CaseSensitive flag, "*.RUL" also matches "spiral.rul".
        caseSensitive = model->filter() & QDir::CaseSensitive;
        // The user picks the second filter from the list.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt emits only on a user's choice. The
        // dialog applies the filter on that signal, so it is emitted here by hand.
        emit types->activated(1);
        allPatterns = model->nameFilters();
        dialog->reject();
    });
    std::string path;
    EXPECT_FALSE(testsupport::qtBackend()->fileDialog(ruleFiles(false), &path));
    EXPECT_EQ(rulePatterns, QStringList{"*.RUL"});
    EXPECT_FALSE(caseSensitive);
    // "*.*" is widened to "*" because a pattern with a dot would hide files named without a dot.
    EXPECT_EQ(allPatterns, QStringList{"*"});  // a name without a dot is a file too
}

TEST_F(ProgramTest, SavingToANewNameAsksFirstAndTheDefaultExtensionIsAdded) {
    // The dialog's children are reached only from inside the timer callbacks, which fire from the
    // dialog's own modal loop.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first pass declines the create question and the second accepts it, so `chosen` must
    // follow the answer.
    for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        whenDialogShows([&](QFileDialog* dialog) {
            dialog->setDirectory(dir.path());
            dialog->selectFile("spiral");
            answerQuestion(answer, &question);
            static_cast<QDialog*>(dialog)->accept();
            // Declined, the dialog stays for another name.
            if (dialog->isVisible()) dialog->reject();
        });
        std::string path;
        bool chosen = testsupport::qtBackend()->fileDialog(ruleFiles(true), &path);
        // The question already names "spiral.RUL", so the default extension is added before
        // asking.
        EXPECT_NE(question.indexOf("spiral.RUL"), -1) << question.toStdString();
        EXPECT_EQ(chosen, answer == QMessageBox::Yes);
        if (chosen) {
            EXPECT_EQ(path, dir.filePath("spiral.RUL").toStdString());
        }
    }
    // An existing file goes through without a question: the program asks itself.
    QFile existing(dir.filePath("old.RUL"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    whenDialogShows([&](QFileDialog* dialog) {
        dialog->setDirectory(dir.path());
        dialog->selectFile("old.RUL");
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string path;
    EXPECT_TRUE(testsupport::qtBackend()->fileDialog(ruleFiles(true), &path));
    EXPECT_EQ(path, dir.filePath("old.RUL").toStdString());
}

// Filters are numbered from 1 and the combo from 0. Filter 3 gives "*.png", so "spiral" becomes
// spiral.png. Filter 2, "*.*", has no extension to lend, so the default BMP is used, as it is for
// filter 1.
TEST_F(ProgramTest, ANameWithoutAnExtensionTakesTheChosenFiltersOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    plat::FileDialogRequest pictures;
    pictures.owner = mainWindow;
    pictures.save = true;
    pictures.filters = {{"Bitmap files (*.BMP)", "*.BMP"}, {"All files (*.*)", "*.*"}, {"PNG images (*.png)", "*.png"}};
    pictures.defaultExtension = "BMP";
    const struct {
        int filter;
        const char* name;
    } cases[] = {{3, "spiral.png"}, {2, "spiral.BMP"}, {1, "spiral.BMP"}};
    for (const auto& c : cases) {
        whenDialogShows([&](QFileDialog* dialog) {
            dialog->setDirectory(dir.path());
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            types->setCurrentIndex(c.filter - 1);
            emit types->activated(c.filter - 1);
            dialog->selectFile("spiral");
            static_cast<QDialog*>(dialog)->accept();
        });
        std::string path;
        EXPECT_TRUE(testsupport::qtBackend()->fileDialog(pictures, &path));
        EXPECT_EQ(path, dir.filePath(c.name).toStdString()) << "filter " << c.filter;
    }
}

TEST_F(ProgramTest, TheDialogOpensInTheRequestsFolderAndAnswersWithThePathsOwnBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder whose name is no text of the program's code page.
    const QString folder = dir.filePath(QString::fromUtf8("\xD0\x94\xD0\xBE\xD0\xBC \xE2\x82\xAC"));
    ASSERT_TRUE(QDir().mkpath(folder));
    plat::FileDialogRequest request = ruleFiles(true);
    request.folder = QFile::encodeName(folder).toStdString();
    QString shownFolder, question;
    whenDialogShows([&](QFileDialog* dialog) {
        // Taken before anything is selected, this records where the dialog opened.
        shownFolder = dialog->directory().absolutePath();
        dialog->selectFile("spiral.RUL");
        answerQuestion(QMessageBox::Yes, &question);
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string path;
    EXPECT_TRUE(testsupport::qtBackend()->fileDialog(request, &path));
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(path, request.folder + "/spiral.RUL");
}

// Every file dialog opens in the folder of the file chosen last in any of
// them, as the old dialogs did by changing the current directory.
TEST_F(ProgramTest, FileDialogsOpenInTheFolderUsedLast) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // a/sub sits inside a, and b is beside it, so each case can tell the three folders apart.
    const std::string a = dir.filePath("a").toStdString(), b = dir.filePath("b").toStdString(),
                      sub = dir.filePath("a/sub").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(sub)) && QDir().mkpath(QString::fromStdString(b)));
    struct Case {
        const char* step;
        std::function<void()> act;
        std::string folder;  // where its dialog opened
    };
    // The cases run in order, and each expects the folder that the file chosen in the case before
    // it left. The first dialog has none. A failed Open still moves on to b. A cancelled Open
    // leaves sub in place. Once sub is removed, Save As opens in a.
    const Case cases[] = {
        {"Save As, the first dialog",
         [&] {
             script->chooseFile(a + "/one.RUL");
             // The dialog that follows the file choice is confirmed, so the save completes.
             script->onModal([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); });
             command(CM_SAVEAS);
         },
         ""},
        {"Open",
         [&] {
             script->chooseFile(b + "/missing.RUL");
             // The error box for the missing file needs an answer, or the strict script fails.
             script->answerMessageBox(IDOK);  // it cannot be opened
             command(CM_OPEN);
         },
         a},
        {"Bitmap", [&] { script->chooseFile(sub + "/p.BMP"); command(CM_BITMAP); }, b},
        {"Open, cancelled", [&] { script->cancelFileDialog(); command(CM_OPEN); }, sub},
        {"Save As after the folder was removed",
         [&] {
             QDir(QString::fromStdString(sub)).removeRecursively();
             script->cancelFileDialog();
             command(CM_SAVEAS);
         },
         a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Each case must open exactly one file dialog, counted from an empty record.
        script->fileDialogs.clear();
        c.act();
        ASSERT_EQ(script->fileDialogs.size(), 1u);
        EXPECT_EQ(script->fileDialogs[0].folder, c.folder);
    }
}
