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

#include "platform/qt/backend.h"
#include "program_fixture.h"

namespace {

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
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        act(dialog);
    });
}

// Answers the next question box with `button`.
void answerQuestion(QMessageBox::StandardButton button, QString* text) {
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
        caseSensitive = model->filter() & QDir::CaseSensitive;
        // The user picks the second filter from the list.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(1);
        emit types->activated(1);
        allPatterns = model->nameFilters();
        dialog->reject();
    });
    std::string path;
    EXPECT_FALSE(testsupport::qtBackend()->fileDialog(ruleFiles(false), &path));
    EXPECT_EQ(rulePatterns, QStringList{"*.RUL"});
    EXPECT_FALSE(caseSensitive);
    EXPECT_EQ(allPatterns, QStringList{"*"});  // a name without a dot is a file too
}

TEST_F(ProgramTest, SavingToANewNameAsksFirstAndTheDefaultExtensionIsAdded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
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
