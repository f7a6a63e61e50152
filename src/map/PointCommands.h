#pragma once

#include <vector>

#include <QPoint>
#include <QPointF>

#include "frontline/PointEdit.h"
#include "frontline/Result.h"

class MapView;
class Session;

// What the map does to the current line's points, whichever gesture, key or menu asks for it:
// each placement snapped as set (to a step of grid units, and to the other lines' points
// nearby), each change one step of the session, each refusal said in the status bar. A gesture
// that needs a line when none is current first makes the first empty line current, through the
// selector's own switch.
class PointCommands {
  public:
    PointCommands(Session& session, MapView& view);

    void setSnap(int step, bool toPoints);
    int snapStep() const { return m_snapStep; }
    // Where a point placed at `at` lands.
    QPoint landing(QPointF at) const;

    // The first empty line made current; false when there is none (said) or the switch was
    // refused (the editor says why).
    bool newLine();

    void append(QPointF at);
    void insert(int row, QPointF at);  // before `row`, on the segment that ends there
    void insertAfter(int row);         // halfway to the next point, or beside the last
    void deleteSelected();
    void toggleSelected();
    // In steps of the snap's grid and never onto another line's point, which would hold it
    // there against the next step.
    void nudge(int dx, int dy);
    void moveSelected(QPoint by, const QString& name);
    void moveRows(const std::vector<int>& rows, QPoint by, const QString& name);
    void selectAll();
    void step(int by);  // the next or previous point, alone
    void copy() const;
    void paste();

    Session& session() { return m_session; }

  private:
    bool lineReady();
    void run(const Result<PointEdit::Edit>& edit);

    Session& m_session;
    MapView& m_view;
    int m_snapStep = 1;
    bool m_snapToPoints = false;
};
