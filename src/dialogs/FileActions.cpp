#include "dialogs/FileActions.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>

#include "dialogs/DirList.h"
#include "dialogs/FileDialog.h"
#include "dialogs/FileList.h"
#include "frontline/FileName.h"
#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"
#include "session/Session.h"
#include "ui/ChangedOnDiskQuestion.h"
#include "ui/ErrorBox.h"
#include "ui/Windows.h"

namespace {

const QString kNoFileName = QStringLiteral("No file name");

// The save dialog's bar runs to this maximum; a save takes it to 12001 of it, as the target
// program's own save dialog did.
constexpr int kProgressMaximum = 206000;

// A path as the same file's other names compare with it (a name given on the command line is
// relative to the working folder); by hand, since QFileInfo would re-encode the name.
QString absolute(const QString& path) {
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
}

// When the file last changed, as far as can be told.
QDateTime changedAt(const QString& path) {
    struct stat st {};
    if (::stat(FileName::encode(path).constData(), &st) != 0) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
}

}  // namespace

void LoadFrontLineFile(FileDialog& dialog, Session& session) {
    if (dialog.Text1()->text().isEmpty()) {
        ErrorBox::show(&dialog, kNoFileName, QMessageBox::NoIcon);
        // After "No file name" too, the dialog closes and the editor shows line 1.
        dialog.close();
        session.showFirstLine();
        Windows::showLoadedFile();
        return;
    }
    // Any other failure keeps everything: the dialog with its choices, the table and the grid
    // with whatever was typed into it.
    const QString directory = dialog.Dir1()->path();
    const QString name = dialog.File1()->selectedName();
    if (name.isEmpty()) {
        ErrorBox::show(&dialog, QStringLiteral("No file is selected in the file list of %1. Select "
                                               "the front-line file to open; nothing was loaded.")
                                    .arg(QDir::toNativeSeparators(directory)));
        return;
    }
    if (!LoadFrontLineFileNamed(&dialog, session, FrontLineFile::joinPath(directory, name))) {
        return;
    }
    dialog.close();
    Windows::showLoadedFile();
}

bool LoadFrontLineFileNamed(QWidget* parent, Session& session, const QString& path) {
    const Result<FrontLineFile::Loaded> loaded = FrontLineFile::read(path);
    if (!loaded) {
        ErrorBox::show(parent, loaded.error() + QStringLiteral(" Nothing was loaded."));
        return false;
    }
    session.load(path, loaded->table, loaded->area);
    return true;
}

void SaveFrontLineFile(FileDialog& dialog, Session& session) {
    QProgressBar* bar = dialog.ProgressBar1();
    bar->setMaximum(kProgressMaximum);
    const QString directory = dialog.Dir1()->path();
    const QString name = dialog.fileName();
    if (name.isEmpty()) {
        ErrorBox::show(&dialog, kNoFileName, QMessageBox::NoIcon);
        return;
    }
    // What the grid shows is what is saved: the rows typed are stored first, as Refresh stores
    // them, and a row that cannot be stored stops the save before anything is written.
    if (const Result<void> stored = session.storeGrid(); !stored) {
        ErrorBox::show(&dialog, stored.error());
        return;
    }
    const QString path = FrontLineFile::joinPath(directory, name);
    // Over the file last loaded or saved here, only while it holds what it held then: another
    // program's change is not overwritten without a question.
    const QByteArray expected =
        absolute(path) == absolute(session.lastFile()) ? session.lastFileArea() : QByteArray();
    const auto save = [&](QByteArrayView over) {
        return FrontLineFile::saveOver(session.module().table, path, over,
                                       [bar](int value) { bar->setValue(value); });
    };
    Result<void, FrontLineFile::SaveError> saved = save(expected);
    if (!saved && saved.error().step == SafeSave::Step::Stale) {
        bar->setValue(0);
        switch (ChangedOnDiskQuestion::ask(&dialog, path, changedAt(path))) {
            case ChangedOnDiskQuestion::Answer::Overwrite:
                saved = save({});
                break;
            case ChangedOnDiskQuestion::Answer::Reload:
                if (ChangedOnDiskQuestion::mayReload(&dialog, path) &&
                    LoadFrontLineFileNamed(&dialog, session, path)) {
                    dialog.close();
                    Windows::showLoadedFile();
                }
                return;
            case ChangedOnDiskQuestion::Answer::Cancel:
                return;  // nothing written; the dialog stays
        }
    }
    if (!saved) {
        bar->setValue(0);  // the bar showed what reached the file; after a failure, nothing did
        ErrorBox::show(&dialog, saved.error().message);  // the dialog stays open to try again
        return;
    }
    const Result<QByteArray, FrontLineFormat::UnsavablePoint> written =
        FrontLineFormat::encode(session.module().table);
    session.saved(path, written ? *written : QByteArray());
    dialog.close();
}
