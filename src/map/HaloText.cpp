#include "map/HaloText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>

namespace {

constexpr double kHalo = 3;  // the halo's width, in pixels
const QColor kHaloColour(255, 255, 255, 210);

}  // namespace

HaloText::HaloText(const QString& text) : QGraphicsSimpleTextItem(text) {
    // Kept as outlines once, the halo's too: a label is drawn often and its text never changes,
    // and working out the outline of a wide pen round every glyph cost the most of its drawing.
    m_glyphs.addText(QPointF(0, QFontMetricsF(font()).ascent()), font(), text);
    QPainterPathStroker halo(QPen(kHaloColour, kHalo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_halo = halo.createStroke(m_glyphs);
}

void HaloText::setOffset(QPointF pixels) {
    prepareGeometryChange();
    m_glyphs.translate(pixels - m_offset);
    m_halo.translate(pixels - m_offset);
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
    painter->fillPath(m_halo, kHaloColour);
    painter->fillPath(m_glyphs, brush());
    painter->restore();
}
