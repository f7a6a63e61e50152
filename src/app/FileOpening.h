#pragma once

#include <QString>

class Workbench;

// FILE of the command line.
namespace FileOpening {

// Loaded as the open dialog's OK loads it (Workbench::openFile); a name that no file has yet, in
// a folder that exists, starts an empty scenario that Save writes under that name. A folder
// that cannot be entered is said with the path and the system's reason.
void start(Workbench& bench, const QString& path);

}  // namespace FileOpening
