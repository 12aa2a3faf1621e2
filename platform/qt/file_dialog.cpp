// The common open and save dialogs on Qt's file dialog.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>

#include "platform/qt/backend.h"
#include "platform/qt/text.h"
#include "platform/qt/views.h"

namespace plat::qt {

namespace {

// The patterns of one filter the way the old dialogs matched them: letter
// case ignored, and "*.*" standing for every file.
QStringList patternsOf(const std::string& patterns) {
    QStringList out;
    for (const QString& p : fromAnsi(patterns).split(';', Qt::SkipEmptyParts))
        out << (p.trimmed() == "*.*" ? QString("*") : p.trimmed());
    return out;
}

// A name typed without an extension takes the chosen filter's, as the old
// dialogs gave it; a filter for every file leaves the default extension.
QString suffixOf(const std::string& patterns, const std::string& fallback) {
    const QString first = patternsOf(patterns).value(0);
    if (first.startsWith("*.") && first.size() > 2 && !first.mid(2).contains('*') && !first.mid(2).contains('?'))
        return first.mid(2);
    return fromAnsi(fallback);
}

class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, const FileDialogRequest& request) : QFileDialog(parent), request_(request) {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);  // no CaseSensitive
        if (!request.defaultExtension.empty()) setDefaultSuffix(fromAnsi(request.defaultExtension));
        QStringList names;
        for (const auto& f : request.filters) names << fromAnsi(f.first);
        setNameFilters(names);
        // After the dialog's own handling of a choice of filter, which sets
        // the patterns literally and in the letter case given.
        if (auto* types = findChild<QComboBox*>("fileTypeCombo"))
            connect(types, &QComboBox::activated, this, [this](int) { applyPatterns(selectedNameFilter()); });
        int index = request.filterIndex - 1;
        if (index >= 0 && index < names.size()) {
            selectNameFilter(names[index]);
            applyPatterns(names[index]);
        }
    }

protected:
    void accept() override {
        QString chosen = selectedFiles().value(0);
        if (request_.createPrompt && !chosen.isEmpty() && !QFileInfo(chosen).isDir() && !QFileInfo::exists(chosen)) {
            auto answer = QMessageBox::question(this, windowTitle(),
                                                QString("%1\nThis file does not exist.\nCreate the file?")
                                                    .arg(QFileInfo(chosen).fileName()),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes) return;
        }
        QFileDialog::accept();
    }

private:
    void applyPatterns(const QString& name) {
        for (const auto& f : request_.filters)
            if (fromAnsi(f.first) == name) {
                if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters(patternsOf(f.second));
                if (!request_.defaultExtension.empty()) setDefaultSuffix(suffixOf(f.second, request_.defaultExtension));
            }
    }

    FileDialogRequest request_;
};

}  // namespace

bool QtBackend::fileDialog(const FileDialogRequest& request, std::string* path) {
    flush();
    FileDialog dialog(topLevelFor(request.owner), request);
    dialog.setWindowTitle(request.save ? "Save As" : "Open");
    if (!request.folder.empty()) dialog.setDirectory(QFile::decodeName(request.folder.c_str()));
    if (dialog.exec() != QDialog::Accepted) return false;
    QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty()) return false;
    // A path, not text: the system's own bytes.
    if (path) *path = QFile::encodeName(chosen).toStdString();
    return true;
}

}  // namespace plat::qt
