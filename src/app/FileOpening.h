#pragma once

#include <QString>

// A front-line file named outside the open dialog (the command line, a drop, a recent file),
// loaded as the dialog's OK loads it: after the question, when work would be lost; with the
// load's own message, and the table as it was, when it cannot be loaded. A load shows the
// preview, line 1 and the selector with the focus.
namespace FileOpening {

void open(const QString& path);

}  // namespace FileOpening
