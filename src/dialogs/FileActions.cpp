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
#include "frontline/SaveTarget.h"
#include "frontline/TypedPath.h"
#include "session/Session.h"
#include "ui/ChangedOnDiskQuestion.h"
#include "ui/ErrorBox.h"
#include "ui/ReplaceFileQuestion.h"

namespace {

const QString kNoFileName = QStringLiteral("No file name");

// The save dialog's bar runs to this maximum; a save takes it to 12001 of it, as the target
// program's own save dialog did.
constexpr int kProgressMaximum = 206000;

// When the file last changed, as far as can be told.
QDateTime changedAt(const QString& path) {
    struct stat st {};
    if (::stat(FileName::encode(path).constData(), &st) != 0) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
}

}  // namespace

bool LoadFrontLineFile(FileDialog& dialog, Session& session) {
    if (dialog.Text1()->text().isEmpty()) {
        ErrorBox::show(&dialog, kNoFileName, QMessageBox::NoIcon);
        // After "No file name" too, the dialog closes and the editor shows line 1.
        dialog.close();
        session.showFirstLine();
        return true;
    }
    // Any other failure keeps everything: the dialog with its choices, the table and the grid
    // with whatever was typed into it.
    const QString directory = dialog.Dir1()->path();
    QString path;
    if (TypedPath::isOwnPath(dialog.fileName())) {
        // A whole path typed (or pasted) into the field names the file itself.
        path = dialog.filePath();
    } else {
        const QString name = dialog.File1()->selectedName();
        if (name.isEmpty()) {
            ErrorBox::show(&dialog,
                           QStringLiteral("No file is selected in the file list of %1. Select "
                                          "the front-line file to open, or type its whole path; "
                                          "nothing was loaded.")
                               .arg(QDir::toNativeSeparators(directory)));
            return false;
        }
        path = FrontLineFile::joinPath(directory, name);
    }
    if (!LoadFrontLineFileNamed(&dialog, session, path)) {
        return false;
    }
    dialog.close();
    return true;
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

SaveOutcome SaveFrontLineFile(FileDialog& dialog, Session& session) {
    QProgressBar* bar = dialog.ProgressBar1();
    bar->setMaximum(kProgressMaximum);
    if (dialog.fileName().isEmpty()) {
        ErrorBox::show(&dialog, kNoFileName, QMessageBox::NoIcon);
        return SaveOutcome::NotSaved;
    }
    const SaveOutcome outcome = SaveFrontLinesTo(&dialog, session, dialog.filePath(),
                                                 [bar](int value) { bar->setValue(value); });
    if (outcome != SaveOutcome::NotSaved) {
        dialog.close();  // else it stays open to try again
    }
    return outcome;
}

SaveOutcome SaveFrontLinesTo(QWidget* parent, Session& session, const QString& path,
                             const std::function<void(int)>& progress) {
    const auto shown = [&progress](int value) {
        if (progress) {
            progress(value);
        }
    };
    const QString working = TypedPath::workingDirectory();
    const QString absolutePath = TypedPath::absolute(path, working);
    const bool onDisk = !session.lastFileIsNew();
    const bool workFile = SaveTarget::isWorkFile(path, session.lastFile(), onDisk, working);
    // What the write expects to find is what the user was last shown of that name, checked
    // under the save's lock: the file as it was loaded or saved here, no file, or the file that
    // a question named. Whatever came between the question and the write is asked about again.
    SafeSave::Expected expected;
    if (workFile) {
        expected = SafeSave::Expected(session.lastFileArea());
    } else {
        expected = FrontLineFile::whatIsThere(path);
        // Another file that exists is replaced only when the user says so, before anything
        // else changes (the grid stays as typed when the answer is Cancel).
        if (SaveTarget::of(path, session.lastFile(), onDisk, working) ==
                SaveTarget::Kind::OtherFile &&
            !ReplaceFileQuestion::ask(parent, absolutePath)) {
            return SaveOutcome::NotSaved;
        }
    }
    // What the grid shows is what is saved: the rows typed are stored first, as Refresh stores
    // them, and a row that cannot be stored stops the save before anything is written.
    if (const Result<void> stored = session.storeGrid(); !stored) {
        ErrorBox::show(parent, stored.error());
        return SaveOutcome::NotSaved;
    }
    Result<void, FrontLineFile::SaveError> saved =
        FrontLineFile::saveOver(session.module().table, path, expected, shown);
    while (!saved && saved.error().step == SafeSave::Step::Stale) {
        shown(0);
        expected = FrontLineFile::whatIsThere(path);  // what the next question shows
        if (workFile && expected.kind == SafeSave::Expected::Kind::Absent) {
            // Deleted or moved away: nothing to reload or merge, only whether to write it again.
            if (!ChangedOnDiskQuestion::mayWriteAgain(parent, path)) {
                return SaveOutcome::NotSaved;
            }
        } else if (workFile) {
            // The file as loaded here is the base of a merge of its lines and these.
            const Result<FrontLineFile::RawArea> now = FrontLineFile::readRecordArea(path);
            const Result<QByteArray, FrontLineFormat::UnsavablePoint> ours =
                FrontLineFormat::encode(session.module().table);
            const bool canMerge = now && ours && !session.lastFileArea().isEmpty() &&
                                  !FrontLineFormat::whyNotAFrontLineFile(now->area) &&
                                  !FrontLineFormat::whyNotAFrontLineFile(session.lastFileArea());
            switch (ChangedOnDiskQuestion::ask(parent, path, changedAt(path), canMerge)) {
                case ChangedOnDiskQuestion::Answer::Overwrite:
                    break;
                case ChangedOnDiskQuestion::Answer::Merge:
                    if (const Result<void> started = session.startMerge(
                            session.lastFile(), {session.lastFileArea(), *ours, now->area},
                            now->area);
                        !started) {
                        ErrorBox::show(parent, started.error());
                        return SaveOutcome::NotSaved;
                    }
                    return SaveOutcome::Merging;  // nothing written yet
                case ChangedOnDiskQuestion::Answer::Reload:
                    return ChangedOnDiskQuestion::mayReload(parent, path) &&
                                   LoadFrontLineFileNamed(parent, session, path)
                               ? SaveOutcome::Reloaded
                               : SaveOutcome::NotSaved;
                case ChangedOnDiskQuestion::Answer::Cancel:
                    return SaveOutcome::NotSaved;  // nothing written
            }
        } else if (expected.kind != SafeSave::Expected::Kind::Absent &&
                   !ReplaceFileQuestion::ask(parent, absolutePath)) {
            return SaveOutcome::NotSaved;  // a file came, or changed, at that name meanwhile
        }
        saved = FrontLineFile::saveOver(session.module().table, path, expected, shown);
    }
    if (!saved) {
        shown(0);  // the bar showed what reached the file; after a failure, nothing did
        ErrorBox::show(parent, saved.error().message);
        return SaveOutcome::NotSaved;
    }
    const Result<QByteArray, FrontLineFormat::UnsavablePoint> written =
        FrontLineFormat::encode(session.module().table);
    session.saved(path, written ? *written : QByteArray());
    return SaveOutcome::Saved;
}
