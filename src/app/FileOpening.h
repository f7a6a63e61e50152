#pragma once

#include <QString>

// A front-line file named outside the open dialog (the command line, a drop, a recent file),
// loaded as the dialog's OK loads it: after the question, when work would be lost; with the
// load's own message, and the table as it was, when it cannot be loaded. A load shows the
// preview, line 1 and the selector with the focus.
namespace FileOpening {

void open(const QString& path);

// FILE of the command line: loaded as open() loads it; a name that no file has yet, in a folder
// that exists, starts an empty scenario that Save writes under that name. A folder that cannot
// be entered is said with the path and the system's reason.
void start(const QString& path);

}  // namespace FileOpening
