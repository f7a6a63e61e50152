#pragma once

#include <vector>

#include <QPointF>
#include <QString>

#include "frontline/TracedLine.h"

class GhostItem;
class MapView;
class PointCommands;
class QKeyEvent;
class QWheelEvent;

// A front traced or drawn, shown over the map as the line it would become, with how many points
// and how close ("22 points, within 1.4 map units"), until it is taken into the current line as
// one step or dropped. The number of points is the user's, 2 to 29, kept from one front to the
// next.
class TracedGhost {
  public:
    // `idle`: what the status bar says again once nothing is shown.
    TracedGhost(PointCommands& commands, MapView& view, QString idle);
    ~TracedGhost();
    TracedGhost(const TracedGhost&) = delete;
    TracedGhost& operator=(const TracedGhost&) = delete;

    bool shown() const { return m_item != nullptr; }
    int budget() const { return m_budget; }
    const TracedLine::Line& line() const { return m_line; }

    // The front shown as its line, in place of what was shown.
    void show(std::vector<QPointF> front);
    // A point more or fewer, within 2 to 29; false when nothing is shown.
    bool changeBudget(int by);
    // Into the current line (the first empty one made current when there is none), its points
    // replaced, as one step: "Trace line 3, 22 points" for `verb` "Trace".
    bool take(const QString& verb);
    // Nothing taken; false when nothing was shown.
    bool drop();
    // While it is shown: Enter takes it, + and − change its number of points, and so does the
    // wheel (Ctrl and the wheel still zoom). Whether the key or the wheel was taken.
    bool keyPress(QKeyEvent* event, const QString& verb);
    bool wheel(QWheelEvent* event);

  private:
    void redraw();

    PointCommands& m_commands;
    MapView& m_view;
    QString m_idle;
    std::vector<QPointF> m_front;
    int m_budget = TracedLine::kMost;
    TracedLine::Line m_line;
    GhostItem* m_item = nullptr;
};
