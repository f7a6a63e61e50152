#include "preview/Form2.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/AccessibleRoles.h"
#include "ui/AppIcon.h"
#include "ui/Twips.h"

Form2::Form2() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Front Line"));
    setWindowIcon(appIcon());
    AccessibleRoles::mark(this, QAccessible::Window);
    setAccessibleDescription(QStringLiteral("The map area; no line is drawn yet"));
    setAttribute(Qt::WA_DeleteOnClose);  // the close box ends the window and its image
    resize(Twips::size(6420, 3495));
    growImageTo(size());
}

void Form2::growImageTo(QSize size) {
    const QSize wanted = size.expandedTo(m_image.size());
    if (wanted == m_image.size()) {
        return;
    }
    // Transparent where nothing was drawn, so the window's own background shows through.
    QImage grown(wanted, QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    QPainter painter(&grown);
    painter.drawImage(0, 0, m_image);
    painter.end();
    m_image = std::move(grown);
}

void Form2::drawLine(QPoint from, QPoint to, QColor colour) {
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1));
    painter.drawLine(from, to);
    painter.end();
    update();
}

void Form2::fillBox(QPoint corner1, QPoint corner2, QColor colour) {
    QPainter painter(&m_image);
    painter.fillRect(QRect(corner1, corner2).normalized(), colour);
    painter.end();
    update();
}

void Form2::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), m_image, event->rect());
}

void Form2::resizeEvent(QResizeEvent* event) {
    growImageTo(size());
    QWidget::resizeEvent(event);
}
