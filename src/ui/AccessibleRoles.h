#pragma once

#include <QAccessible>

class QWidget;

// Qt exposes a plain top-level widget as a "filler" with no role a screen reader announces.
// A window marked here is exposed as what it is (a window, a dialog), named by its title.
namespace AccessibleRoles {

void mark(QWidget* window, QAccessible::Role role);

// Installs the factory that reads the marks; once, before the first window is shown.
void install();

}  // namespace AccessibleRoles
