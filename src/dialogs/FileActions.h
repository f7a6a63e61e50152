#pragma once

class FileDialog;

// OK of the open dialog: reads the file selected in the file list into lines 1 to 20, closes
// the dialog and shows line 1. A failure leaves the table as it was.
void LoadFrontLineFile(FileDialog& dialog);

// OK of the save dialog: writes lines 1 to 20 of the table into the file named in the text
// field, in the directory of the directory list, and closes the dialog. A failure leaves the
// file on disk as it was and the dialog open.
void SaveFrontLineFile(FileDialog& dialog);
