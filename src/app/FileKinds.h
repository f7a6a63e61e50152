#pragma once

#include <QString>

// What a file named from outside the dialogs is (dropped on a window, or named on the command
// line), by its bytes rather than its name: a front-line file by the reader's rule, a picture
// as the picture reader opens every picture, or neither. The bytes decide first, so that a
// front-line file is never taken for a picture nor a picture for a front-line file.
namespace FileKinds {

enum class Kind { FrontLines, Picture, Neither };

Kind of(const QString& path);

// Whether a name given after --map is FILE rather than PICTURE: a front-line file, or a name
// ending in ".dat" that is no picture (one that does not exist yet, for a new scenario, too).
bool isFrontLineName(const QString& path);

}  // namespace FileKinds
