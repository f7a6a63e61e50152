#pragma once

#include <QString>

// Whether the display that Qt would use can be reached, asked before QApplication exists:
// with DISPLAY naming a dead X server, Qt aborts the program instead of saying so.
namespace DisplayCheck {

// Empty when a display can be reached (or Qt was told to use another platform); else what is
// wrong, in one line.
QString problem();

}  // namespace DisplayCheck
