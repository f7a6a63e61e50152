#include "map/ElidedLabel.h"

#include <QPainter>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);  // a file's name may hold a "<"
    setAutoFillBackground(true);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    elide();
}

void ElidedLabel::setDescription(const QString& description) {
    m_description = description;
    setAccessibleDescription(description);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    // A fixed sample gives the least width, so it does not vary with the text.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("grid 000…")),
                 QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (layoutDirection() != Qt::LeftToRight || frameWidth() != 0 || margin() != 0 ||
        indent() > 0 || (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft) {
        QLabel::paintEvent(event);
        return;
    }
    // One line at the left, centred in the height: drawn at its baseline, without the laying
    // out in a rectangle that a label does for any text.
    QPainter painter(this);
    const QRect room = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    const int y = room.top() + (room.height() - metrics.height() + 1) / 2 + metrics.ascent();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QPoint(room.left(), y), text());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

bool ElidedLabel::surelyFits() const {
    // The advances of the characters one by one, which the font caches, and room for one more:
    // the cursor's place changes at every mouse move, and laying out the text to learn its
    // width cost more than drawing it.
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.averageCharWidth();
    for (const QChar c : m_text) {
        if (c.isSurrogate() || c.unicode() > 0x2fff) {
            return false;  // scripts that shape into other widths
        }
        width += metrics.horizontalAdvance(c);
    }
    return width <= contentsRect().width();
}

QString ElidedLabel::cut() const {
    // Whole words and the ellipsis after them; a single word too long is cut where it must be.
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width();
    if (metrics.horizontalAdvance(m_text) <= room) {
        return m_text;
    }
    QStringList words = m_text.split(u' ');
    while (words.size() > 1) {
        words.removeLast();
        QString shorter = words.join(u' ') + QStringLiteral("…");
        if (metrics.horizontalAdvance(shorter) <= room) {
            return shorter;
        }
    }
    return metrics.elidedText(m_text, Qt::ElideRight, room);
}

void ElidedLabel::elide() {
    const QString shown = surelyFits() ? m_text : cut();
    setText(shown);
    const QString tip = shown == m_text || m_text.isEmpty()
                            ? m_description
                            : m_text + QStringLiteral("\n\n") + m_description;
    if (tip != toolTip()) {
        setToolTip(tip);
    }
}
