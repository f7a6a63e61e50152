#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>

class MapView;
class PointCommands;
class QMenu;
class Session;
class QWidget;

// The map's context menus: on a point (Delete, Visible, Insert after, Copy), the point chosen
// first if it was not; and on the empty map (Append here, Paste, Fit), with what a reference
// line near the click offers.
namespace MapMenus {

void forPoint(PointCommands& commands, int row, QPoint global, QWidget* parent);
// `band`: the last band drawn over the map (grid units), whose stretch of a reference line the
// menu offers to take.
void forMap(PointCommands& commands, QPointF at, QPoint global, MapView& view,
            const QRectF& band = {});
// On the map's menu: "Take line N from SCEN01", and into the current line, for each reference
// line near `at`; with points of that line in `band`, "Take points 03 to 07 of line N from
// SCEN01" too, into the same rows of the line of its number or of the current line.
void addTakes(QMenu& menu, Session& session, QPointF at, const MapView& view,
              const QRectF& band = {});

}  // namespace MapMenus
