#pragma once

class FileDialog;
class QString;
class QWidget;
class Session;

// OK of the open dialog: reads the file selected in the file list into lines 1 to 20, closes
// the dialog and shows line 1. A failure leaves the table as it was.
void LoadFrontLineFile(FileDialog& dialog, Session& session);

// The load itself, of a file named otherwise (the command line, a drop, the recent files): the
// same checks and messages (shown over `parent`); false when nothing was loaded.
bool LoadFrontLineFileNamed(QWidget* parent, Session& session, const QString& path);

// OK of the save dialog: stores the grid into the current line as Refresh does, then writes
// lines 1 to 20 of the table into the file named in the text field, in the directory of the
// directory list, and closes the dialog. A row that cannot be stored, or a failure of the
// write, leaves the file on disk as it was and the dialog open.
void SaveFrontLineFile(FileDialog& dialog, Session& session);
