#pragma once

#include <QString>
#include <QStringList>

// What the lists of a file dialog show of one directory, read in a single pass for both: its
// subdirectories and its files, each sorted without regard to letter case. Hidden entries are
// left out. Names are kept as the file system holds them (FileName), so that one that is not
// UTF-8 still leads to its own file. A directory that cannot be read lists nothing and says why.
struct DirectoryListing {
    QStringList directories;
    QStringList files;
    QString problem;  // why the directory could not be read; empty when it could

    static DirectoryListing read(const QString& path);

    // Where the dialogs start: the working directory, or, when that has been removed, the home
    // directory, else the root.
    static QString startDirectory();

    // The working directory with the bytes of its name kept (FileName); empty when it is gone.
    static QString workingDirectory();
};
