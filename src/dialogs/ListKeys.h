#pragma once

class QKeyEvent;
class QListWidget;

namespace ListKeys {

// Up or Down in a list with nothing selected selects the current entry (the first one, when
// there is none), as a click on it would; Qt would only move the current-item frame there,
// or stay put in a list of one entry. True when the key was taken.
bool selectCurrentOnArrow(QListWidget* list, QKeyEvent* event);

}  // namespace ListKeys
