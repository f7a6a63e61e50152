#pragma once

#include <QString>

// Paths as a person writes and reads them: "~" for the home folder, typed into a dialog's name
// field or shown in a caption. Everything here works on the text alone, so that a name that is
// not UTF-8 (FileName) keeps its bytes.
namespace TypedPath {

// Whether a typed name is a path of its own, absolute ("/…") or from the home folder ("~",
// "~/…"), rather than a name in the dialog's folder.
bool isOwnPath(const QString& typed);

// The path a name typed into a dialog's name field stands for: a path of its own as it stands
// (with "~" made the home folder), any other name joined to `folder` as the dialogs join it.
QString resolve(const QString& folder, const QString& typed, const QString& home);

// The working directory with the bytes of its name kept (FileName); empty when it is gone.
QString workingDirectory();

// The path made absolute against the working directory and cleaned, as another name of the same
// file compares with it.
QString absolute(const QString& path, const QString& workingDirectory);
QString absolute(const QString& path);

// The folder that holds the file at an absolute path ("/" for a file in the root).
QString folderOf(const QString& absolutePath);

// A folder as a caption shows it: the home folder as "~", a folder inside it as "~/…", any other
// as it is.
QString shown(const QString& folder, const QString& home);

}  // namespace TypedPath
