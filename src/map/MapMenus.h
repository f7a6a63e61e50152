#pragma once

#include <QPoint>
#include <QPointF>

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
void forMap(PointCommands& commands, QPointF at, QPoint global, MapView& view);
// On the map's menu: "Take line N from SCEN01", and into the current line, for each reference
// line near `at`.
void addTakes(QMenu& menu, Session& session, QPointF at, const MapView& view);

}  // namespace MapMenus
