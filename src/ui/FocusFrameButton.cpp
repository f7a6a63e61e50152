/*
 * Paints the button as usual and, while it has the focus, adds the style's focus frame. The base
 * class paints first, so that its drawing does not cover the frame.
 */
#include "ui/FocusFrameButton.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

FocusFrameButton::FocusFrameButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

void FocusFrameButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QStyleOptionButton button;
    initStyleOption(&button);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // The style decides where the frame goes, from the button's current caption and state.
    frame.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
    frame.backgroundColor = palette().color(QPalette::Button);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}
