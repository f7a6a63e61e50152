#pragma once

#include <functional>

class FileDialog;
class QString;
class QWidget;
class Session;

// OK of the open dialog: reads the file selected in the file list into lines 1 to 20, closes
// the dialog and shows line 1; a path of its own typed into the name field ("/…", "~/…") is
// read instead. A failure leaves the table as it was. True when the dialog closed and the
// editor is to show line 1 with the selector's focus, as a load ends.
bool LoadFrontLineFile(FileDialog& dialog, Session& session);

// The load itself, of a file named otherwise (the command line, a drop, the recent files): the
// same checks and messages (shown over `parent`); false when nothing was loaded.
bool LoadFrontLineFileNamed(QWidget* parent, Session& session, const QString& path);

enum class SaveOutcome {
    Saved,     // the file holds the table
    Reloaded,  // the file had changed on disk, and the user took its lines instead
    Merging,   // the file had changed on disk, and its lines and these are being merged
    NotSaved,  // refused, failed or cancelled: the file is as it was, and the user was told
};

// OK of the save dialog: writes lines 1 to 20 of the table into the file named in the text
// field (in the directory of the directory list, unless a path of its own was typed), as
// SaveFrontLinesTo writes them, and closes the dialog. A failure, or Cancel in a question,
// leaves the file on disk as it was and the dialog open. After Reloaded the editor is to show
// line 1, as a load ends.
SaveOutcome SaveFrontLineFile(FileDialog& dialog, Session& session);

// The one save, whichever way it was asked for (the save dialog's OK, Ctrl+S over the file being
// worked on, Save in the question before work is lost): another existing file is replaced only
// after the user agrees; the rows typed in the grid are stored first, as Refresh stores them; the
// file last loaded or saved is written over only while it still holds what it held then, else
// the user is asked; every failure is said over `parent`. `progress` gets the records' progress
// values as they reach the file, and 0 when nothing did.
SaveOutcome SaveFrontLinesTo(QWidget* parent, Session& session, const QString& path,
                             const std::function<void(int)>& progress = {});
