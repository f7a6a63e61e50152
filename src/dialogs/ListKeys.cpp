/*
 * Lets the first plain arrow key select a row, leaving other keys to the calling list.
 */
#include "dialogs/ListKeys.h"

#include <QKeyEvent>
#include <QListWidget>

namespace ListKeys {

bool selectCurrentOnArrow(QListWidget* list, QKeyEvent* event) {
    if ((event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) ||
        event->modifiers() != Qt::NoModifier || list->count() == 0 ||
        !list->selectedItems().isEmpty()) {
        return false;
    }
    // With no current entry currentRow is -1, so row 0 is selected.
    list->setCurrentRow(list->currentRow() >= 0 ? list->currentRow() : 0,
                        QItemSelectionModel::ClearAndSelect);
    event->accept();
    return true;
}

}  // namespace ListKeys
