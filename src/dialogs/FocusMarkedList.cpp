/*
 * Draws a focus frame over the list's own painting while the list has the focus and no valid
 * current index.
 */
#include "dialogs/FocusMarkedList.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

void FocusMarkedList::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!hasFocus() || currentIndex().isValid()) {
        return;
    }
    QPainter painter(viewport());
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    frame.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void FocusMarkedList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // The frame runs round the whole viewport, so a focus change must repaint more than one entry.
    viewport()->update();
}

void FocusMarkedList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}
