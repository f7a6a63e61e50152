/*
 * Keeps the full text apart from the shown one and cuts it anew when the text, the description or
 * the widget's size changes.
 */
#include "map/ElidedLabel.h"

#include <QResizeEvent>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Ignored lets the layout set the width whatever the text's length.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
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

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, width());
    setText(shown);
    // The tooltip repeats the text only when it was cut.
    setToolTip(shown == m_text || m_text.isEmpty()
                   ? m_description
                   : m_text + QStringLiteral("\n\n") + m_description);
}
