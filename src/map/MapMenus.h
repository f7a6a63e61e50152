#pragma once

#include <QPoint>
#include <QPointF>

class MapView;
class PointCommands;
class QWidget;

// The map's context menus: on a point (Delete, Visible, Insert after, Copy), the point chosen
// first if it was not; and on the empty map (Append here, Paste, Fit).
namespace MapMenus {

void forPoint(PointCommands& commands, int row, QPoint global, QWidget* parent);
void forMap(PointCommands& commands, QPointF at, QPoint global, MapView& view);

}  // namespace MapMenus
