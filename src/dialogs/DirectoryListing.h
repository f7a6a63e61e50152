#pragma once

#include <QString>
#include <QStringList>

// What the lists of a file dialog show of one directory, read in a single pass for both: its
// subdirectories and its files, each sorted without regard to letter case. Hidden entries are
// left out; a directory that cannot be read lists nothing.
struct DirectoryListing {
    QStringList directories;
    QStringList files;

    static DirectoryListing read(const QString& path);

    // Where the dialogs start: the working directory, or, when that has been removed, the home
    // directory, else the root.
    static QString startDirectory();
};
