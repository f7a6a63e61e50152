/*
 * Draws the label's outlines twice, stroked as the halo and then filled as the text, from one path
 * that setOffset shifts.
 */
#include "map/HaloText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double kHalo = 3;  // the halo's width, in pixels
const QColor kHaloColour(255, 255, 255, 210);

}  // namespace

// addText takes the baseline's position, so starting one ascent down puts the top of the text at
// 0.
HaloText::HaloText(const QString& text) : QGraphicsSimpleTextItem(text) {
    // Kept as outlines once: a label is drawn often and its text never changes.
    m_glyphs.addText(QPointF(0, QFontMetricsF(font()).ascent()), font(), text);
}

void HaloText::setOffset(QPointF pixels) {
    prepareGeometryChange();
    // The path already carries the old offset, so only the difference is added: from (4, 0) to
    // (10, 0) it moves by 6.
    m_glyphs.translate(pixels - m_offset);
    m_offset = pixels;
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
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outlines: half its width shows outside the letters, and the fill,
    // drawn second, covers the inner half.
    painter->strokePath(m_glyphs,
                        QPen(kHaloColour, kHalo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->fillPath(m_glyphs, brush());
    painter->restore();
}
