#include "map/HaloText.h"

#include <cmath>

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>

namespace {

constexpr double kHalo = 3;  // the halo's width, in pixels
const QColor kHaloColour(255, 255, 255, 210);

// The same labels come back at every load and every step through a campaign (the lines'
// numbers, the points' numbers, a scenario's name with each line's): their outlines and their
// pictures are kept for the program, a few hundred of each, so that a label made again is
// neither outlined nor drawn again.
constexpr int kKept = 600;

struct Outlines {
    QPainterPath glyphs;
    QPainterPath halo;
};

QCache<QString, Outlines>& outlinesKept() {
    static QCache<QString, Outlines> kept(kKept);
    return kept;
}

QCache<QString, QImage>& picturesKept() {
    static QCache<QString, QImage> kept(kKept);
    return kept;
}

}  // namespace

HaloText::HaloText(const QString& text) : QGraphicsSimpleTextItem(text) {
    // Kept as outlines once, the halo's too: a label is drawn often and its text never changes,
    // and working out the outline of a wide pen round every glyph cost the most of its drawing.
    const QString key = font().key() + u'\n' + text;
    if (const Outlines* kept = outlinesKept().object(key)) {
        m_glyphs = kept->glyphs;
        m_halo = kept->halo;
        return;
    }
    m_glyphs.addText(QPointF(0, QFontMetricsF(font()).ascent()), font(), text);
    QPainterPathStroker halo(QPen(kHaloColour, kHalo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_halo = halo.createStroke(m_glyphs);
    outlinesKept().insert(key, new Outlines{m_glyphs, m_halo});
}

void HaloText::setOffset(QPointF pixels) {
    prepareGeometryChange();
    m_glyphs.translate(pixels - m_offset);
    m_halo.translate(pixels - m_offset);
    m_offset = pixels;
    m_drawn = QImage();
}

QRectF HaloText::textRect() const {
    return QGraphicsSimpleTextItem::boundingRect().translated(m_offset);
}

QRectF HaloText::boundingRect() const {
    return QGraphicsSimpleTextItem::boundingRect().translated(m_offset).adjusted(-kHalo, -kHalo,
                                                                                 kHalo, kHalo);
}

QPainterPath HaloText::shape() const {
    QPainterPath area;
    area.addRect(boundingRect());
    return area;
}

void HaloText::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                     QWidget* /*widget*/) {
    const QTransform at = painter->worldTransform();
    if (at.type() > QTransform::TxScale || at.m11() != at.m22()) {
        drawOutlines(*painter);  // turned or stretched: drawn as outlines where it lies
        return;
    }
    // Drawn once into a picture at the device's scale, then put down on whole pixels wherever
    // the item lies: a label that moves needs no drawing again, and it looks the same whether
    // it was drawn before the move or after.
    const QRectF area = boundingRect();
    if (m_drawn.isNull() || m_drawnScale != at.m11() || m_drawnBrush != brush()) {
        m_drawnScale = at.m11();
        m_drawnBrush = brush();
        // What the picture is drawn from, all of it: the same key, the same pixels.
        const QString key = QStringLiteral("%1\n%2\n%3 %4 %5 %6 %7")
                                .arg(font().key(), text())
                                .arg(m_drawnScale, 0, 'g', 17)
                                .arg(m_offset.x(), 0, 'g', 17)
                                .arg(m_offset.y(), 0, 'g', 17)
                                .arg(m_drawnBrush.color().rgba())
                                .arg(int(m_drawnBrush.style()));
        if (const QImage* kept = picturesKept().object(key)) {
            m_drawn = *kept;
        } else {
            m_drawn = QImage((area.size() * m_drawnScale).toSize() + QSize(1, 1),
                             QImage::Format_ARGB32_Premultiplied);
            m_drawn.fill(Qt::transparent);
            QPainter on(&m_drawn);
            on.scale(m_drawnScale, m_drawnScale);
            on.translate(-area.topLeft());
            drawOutlines(on);
            on.end();
            picturesKept().insert(key, new QImage(m_drawn));
        }
    }
    const QPointF corner = at.map(area.topLeft());
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(QPoint(int(std::lround(corner.x())), int(std::lround(corner.y()))), m_drawn);
    painter->restore();
}

void HaloText::drawOutlines(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_halo, kHaloColour);
    painter.fillPath(m_glyphs, brush());
    painter.restore();
}
