#pragma once

#include <vector>

#include <QPoint>
#include <QPointF>
#include <QtGlobal>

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
    // Whether the edit was made.
    bool run(const Result<PointEdit::Edit>& edit);
    // A run of like gestures that is one step of the history: nudges of the same points within a
    // second of each other, or points appended one after another, with nothing between.
    struct Run {
        int key = -1;
        std::vector<int> rows;  // the points nudged
        int line = 0;
        QPoint by;       // how far the nudges have moved them
        int count = 0;   // the points appended
        qint64 at = 0;   // when the last gesture of the run was made
        int index = -1;  // where the history stood after it
    };
    // The key for the step: the run's own when `continues`, else a new run's.
    int keyFor(Run& run, bool continues);

    Session& m_session;
    MapView& m_view;
    int m_snapStep = 1;
    bool m_snapToPoints = false;
    Run m_nudges;
    Run m_appends;
    int m_runs = 0;
};
