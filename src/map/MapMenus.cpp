/*
 * Shows the two context menus of the map and passes the chosen entry to the point commands or the
 * view. Each menu lives on the stack and exec blocks until it closes, so the lambdas may hold
 * references to the arguments.
 */
#include "map/MapMenus.h"

#include <QMenu>

#include "map/MapView.h"
#include "map/PointCommands.h"
#include "session/Session.h"

namespace MapMenus {

void forPoint(PointCommands& commands, int row, QPoint global, QWidget* parent) {
    Session& session = commands.session();
    // Delete and Visible work on the selection, so the clicked row must be in it; a row already
    // selected keeps the others selected with it.
    if (!session.isSelected(row)) {
        session.select(row);
    }
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("pointMenu"));
    menu.addAction(QStringLiteral("&Delete"), [&] { commands.deleteSelected(); });
    QAction* visible =
        menu.addAction(QStringLiteral("&Visible"), [&] { commands.toggleSelected(); });
    visible->setCheckable(true);
    // Sets the tick only: the entry's lambda hangs on triggered, which setChecked does not emit.
    visible->setChecked(session.grid().row(row).visible);
    menu.addAction(QStringLiteral("&Insert after"), [&, row] { commands.insertAfter(row); });
    menu.addAction(QStringLiteral("&Copy the line"), [&] { commands.copy(); });
    menu.exec(global);
}

void forMap(PointCommands& commands, QPointF at, QPoint global, MapView& view) {
    QMenu menu(&view);
    menu.setObjectName(QStringLiteral("mapMenu"));
    menu.addAction(QStringLiteral("&Append here"), [&, at] { commands.append(at); });
    menu.addAction(QStringLiteral("&Paste"), [&] { commands.paste(); });
    menu.addAction(QStringLiteral("&Fit the map area"), [&] { view.fitMapArea(); });
    menu.exec(global);
}

}  // namespace MapMenus
