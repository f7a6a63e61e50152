#pragma once

class QWidget;

// The map window's keys and gestures, every one of them, in a list of their own (F1 or the
// status bar's "?").
namespace ShortcutList {

void show(QWidget* window);

}  // namespace ShortcutList
