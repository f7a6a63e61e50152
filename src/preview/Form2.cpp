#include "preview/Form2.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "ui/AccessibleRoles.h"
#include "ui/AppIcon.h"
#include "ui/Twips.h"

namespace {

// Beyond this many strokes still in view (never reached by the preview's own drawing, whose
// every redraw starts with the map area), a change of ratio scales the image instead.
constexpr std::size_t kMaxStrokes = 20000;

QRect boxOf(QPoint a, QPoint b) {
    return QRect(a, b).normalized();
}

}  // namespace

Form2::Form2() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Front Line"));
    setWindowIcon(appIcon());
    AccessibleRoles::mark(this, QAccessible::Window);
    setAccessibleDescription(QStringLiteral("The map area; no line is drawn yet"));
    setAttribute(Qt::WA_DeleteOnClose);  // the close box ends the window and its image
    resize(Twips::size(6420, 3495));
    m_ratio = devicePixelRatioF();
    growImageTo(size());
}

void Form2::growImageTo(QSize size) {
    const QSize wanted = size.expandedTo(m_image.deviceIndependentSize().toSize());
    if (wanted == m_image.deviceIndependentSize().toSize() &&
        m_image.devicePixelRatio() == m_ratio) {
        return;
    }
    // Transparent where nothing was drawn, so the window's own background shows through.
    QImage grown(
        QSize(int(std::ceil(wanted.width() * m_ratio)), int(std::ceil(wanted.height() * m_ratio))),
        QImage::Format_ARGB32_Premultiplied);
    grown.setDevicePixelRatio(m_ratio);
    grown.fill(Qt::transparent);
    QPainter painter(&grown);
    painter.drawImage(0, 0, m_image);
    painter.end();
    m_image = std::move(grown);
}

void Form2::followRatio() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == m_ratio) {
        return;
    }
    m_ratio = ratio;
    const QSize logical = m_image.deviceIndependentSize().toSize();
    if (m_strokes.size() > kMaxStrokes) {
        growImageTo(logical);  // the old picture, scaled
        return;
    }
    m_image = QImage();
    growImageTo(logical);
    for (const Stroke& s : m_strokes) {
        paint(s);
    }
    update();
}

void Form2::paint(const Stroke& s) {
    QPainter painter(&m_image);
    if (s.box) {
        painter.fillRect(boxOf(s.a, s.b), s.colour);
        return;
    }
    // A cosmetic pen is as wide in device pixels as asked: one pixel of the window, rounded to
    // whole device pixels, so that every line is as wide as every other at any ratio.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(s.colour, std::max(1.0, std::round(m_ratio)));
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawLine(s.a, s.b);
}

void Form2::remember(const Stroke& stroke) {
    if (stroke.box) {
        // What a box covers no longer shows: it need not be drawn again.
        const QRect covered = boxOf(stroke.a, stroke.b);
        std::erase_if(m_strokes, [&](const Stroke& s) {
            return covered.contains(s.box ? boxOf(s.a, s.b)
                                          : boxOf(s.a, s.b).adjusted(-1, -1, 1, 1));
        });
    }
    std::erase(m_strokes, stroke);  // the same stroke again covers the older one whole
    m_strokes.push_back(stroke);
}

void Form2::drawLine(QPoint from, QPoint to, QColor colour) {
    followRatio();
    const Stroke s{false, from, to, colour};
    paint(s);
    remember(s);
    update();
}

void Form2::fillBox(QPoint corner1, QPoint corner2, QColor colour) {
    followRatio();
    const Stroke s{true, corner1, corner2, colour};
    paint(s);
    remember(s);
    update();
}

void Form2::paintEvent(QPaintEvent* event) {
    followRatio();
    QPainter painter(this);
    painter.drawImage(
        event->rect(), m_image,
        QRectF(QPointF(event->rect().topLeft()) * m_ratio, QSizeF(event->rect().size()) * m_ratio));
}

void Form2::resizeEvent(QResizeEvent* event) {
    growImageTo(size());
    QWidget::resizeEvent(event);
}

void Form2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt 6.4 sends widgets no event when their window moves to a screen of another ratio.
    if (!m_followsScreen && windowHandle()) {
        m_followsScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { followRatio(); });
    }
    followRatio();
}
