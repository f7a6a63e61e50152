#pragma once

#include <algorithm>

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QPen>

#include "map/HaloText.h"

// The items of the map that a gesture can meet, each of a type of its own and knowing what it
// stands for, so that the tools find them with qgraphicsitem_cast.
namespace MapItems {

enum Type {
    kPoint = QGraphicsItem::UserType + 1,
    kSegment,
    kLabel,
    kDirection,
    kOtherLines,
    kMarks,
    kReference,
};

}  // namespace MapItems

// A point of the current line: its row, and whether the table holds it as the grid shows it.
class PointHandle : public QGraphicsEllipseItem {
  public:
    enum { Type = MapItems::kPoint };
    PointHandle(int row, bool stored) : m_row(row), m_stored(stored) {}
    int type() const override { return Type; }
    int row() const { return m_row; }
    bool stored() const { return m_stored; }
    void setStored(bool stored) { m_stored = stored; }

  private:
    int m_row;
    bool m_stored;
};

// A segment of the current line, from row - 1 to row.
class SegmentItem : public QGraphicsLineItem {
  public:
    enum { Type = MapItems::kSegment };
    explicit SegmentItem(int row) : m_row(row) {}
    int type() const override { return Type; }
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    // Qt finds a wide line's bounds by stroking its outline, at every call; a drag step asks
    // for the bounds of each moved segment many times. The pen's width on every side holds
    // the stroke and its caps at any angle.
    QRectF boundingRect() const override {
        const double w = std::max(pen().widthF(), 1.0);
        return QRectF(line().p1(), line().p2()).normalized().adjusted(-w, -w, w, w);
    }

  private:
    int m_row;
};

// The number of a line beside its first point; a click on another line's label chooses it.
class LineLabel : public HaloText {
  public:
    enum { Type = MapItems::kLabel };
    LineLabel(int line, bool current)
        : HaloText(QString::number(line)), m_line(line), m_current(current) {}
    int type() const override { return Type; }
    int line() const { return m_line; }
    bool current() const { return m_current; }

  private:
    int m_line;
    bool m_current;
};

// The current line's direction: an arrowhead halfway along its first segment.
class DirectionItem : public QGraphicsPathItem {
  public:
    enum { Type = MapItems::kDirection };
    using QGraphicsPathItem::QGraphicsPathItem;
    int type() const override { return Type; }
};
