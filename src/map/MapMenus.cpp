/*
 * Builds the map's two context menus and runs them at the click. Each menu lives on the stack of
 * its function, and exec() returns only once it is closed, so the handlers may hold references to
 * arguments and locals. The choices act through PointCommands, the Session or the view. forMap
 * puts what addTakes finds near the click above its own entries.
 */
#include "map/MapMenus.h"

#include <array>

#include <QGraphicsItem>
#include <QMenu>

#include "frontline/FrontLineFormat.h"
#include "frontline/PointEdit.h"
#include "map/MapItems.h"
#include "map/MapView.h"
#include "map/PointCommands.h"
#include "map/ReferenceLines.h"
#include "session/Session.h"

namespace MapMenus {

// The reach is turned into grid units, so the catch is the same on the screen at any zoom: 6
// pixels at 2 pixels a unit are 3 units.
void addTakes(QMenu& menu, Session& session, QPointF at, const MapView& view, const QRectF& band) {
    // A reference's line within a few pixels of the click: taken as it is into the line of its
    // number, or into the current line; a stretch of it in the band, into the same rows.
    const double reach = 6 / view.pixelsPerUnit();
    const int current = session.module().currentLine;
    const bool intoCurrent = current >= 1 && current <= FrontLineFormat::kLines;
    // Called only when a stretch is taken, so it reads the line as it is then. Lines count from 1,
    // the table's from 0.
    const auto lineOf = [&session](int n) {
        PointEdit::LinePoints points{};
        for (int row = 0; row < PointGrid::kRows; ++row) {
            points.at(std::size_t(row)) = session.module().table.at(n - 1, row);
        }
        return points;
    };
    // The whole list is walked because a search by position passes over hidden items.
    for (QGraphicsItem* item : view.scene()->items(Qt::DescendingOrder)) {
        if (item->type() != MapItems::kReference) {  // drawn as the backdrop, hidden from the scene
            continue;
        }
        const auto* reference = static_cast<const ReferenceLines*>(item);
        const int n = reference->lineNear(at, reach);
        if (n == 0) {
            continue;
        }
        // Copied by value into the handlers, so that none keeps a pointer to the reference item,
        // which the scene can delete and make again.
        PointEdit::LinePoints points{};
        for (int row = 0; row < PointGrid::kRows; ++row) {
            points.at(std::size_t(row)) = reference->table().at(n - 1, row);
        }
        const QString take = QStringLiteral("Take line %1 from %2").arg(n).arg(reference->name());
        menu.addAction(take, [&session, n, points, take] { session.takeLine(n, points, take); });
        if (intoCurrent && current != n) {
            const QString into = QStringLiteral("%1 into line %2").arg(take).arg(current);
            menu.addAction(into, [&session, current, points, into] {
                session.takeLine(current, points, into);
            });
        }
        // Rows count from 0 and both ends belong to the stretch: 2 and 6 read "03 to 07".
        if (const std::optional<std::pair<int, int>> rows = reference->pointsIn(n, band)) {
            const int first = rows->first;
            const int last = rows->second;
            const QString stretch = QStringLiteral("Take points %1 to %2 of line %3 from %4")
                                        .arg(first + 1, 2, 10, QChar(u'0'))
                                        .arg(last + 1, 2, 10, QChar(u'0'))
                                        .arg(n)
                                        .arg(reference->name());
            for (const int target : {n, intoCurrent && current != n ? current : 0}) {
                if (target == 0) {
                    continue;
                }
                const QString name =
                    target == n ? stretch
                                : QStringLiteral("%1 into line %2").arg(stretch).arg(target);
                menu.addAction(name, [&session, target, points, first, last, name, lineOf] {
                    session.takeLine(
                        target, PointEdit::withStretch(lineOf(target), points, first, last), name);
                });
            }
        }
        menu.addSeparator();
    }
}

// A row already chosen leaves the selection as it is, so that Delete and Visible can act on
// several points.
void forPoint(PointCommands& commands, int row, QPoint global, QWidget* parent) {
    Session& session = commands.session();
    if (!session.isSelected(row)) {
        session.select(row);
    }
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("pointMenu"));
    menu.addAction(QStringLiteral("&Delete"), [&] { commands.deleteSelected(); });
    QAction* visible =
        menu.addAction(QStringLiteral("&Visible"), [&] { commands.toggleSelected(); });
    visible->setCheckable(true);
    // The tick is the clicked row's alone, though the entry acts on the selection.
    visible->setChecked(session.grid().row(row).visible);
    menu.addAction(QStringLiteral("&Insert after"), [&, row] { commands.insertAfter(row); });
    menu.addAction(QStringLiteral("&Copy the line"), [&] { commands.copy(); });
    menu.exec(global);
}

void forMap(PointCommands& commands, QPointF at, QPoint global, MapView& view, const QRectF& band) {
    QMenu menu(&view);
    menu.setObjectName(QStringLiteral("mapMenu"));
    addTakes(menu, commands.session(), at, view, band);
    menu.addAction(QStringLiteral("&Append here"), [&, at] { commands.append(at); });
    menu.addAction(QStringLiteral("&Paste"), [&] { commands.paste(); });
    menu.addAction(QStringLiteral("&Fit the map area"), [&] { view.fitMapArea(); });
    menu.exec(global);
}

}  // namespace MapMenus
