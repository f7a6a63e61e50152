#pragma once

#include <vector>

#include <QWidget>

#include "frontline/FileMerge.h"

class QPushButton;
class QTreeWidget;
class Session;

// A merge's conflicts, a row each in the one vocabulary ("line 2, points 03 to 04"), with what
// each side made of the stretch and what was chosen; under them the choices for the conflict
// chosen in the list: ours, theirs, both in order (where both only put points in), or done by
// hand on the map. What the user asks for here goes to the map window, which makes it a step.
class ConflictsPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ConflictsPanel(QWidget* parent);

    void showMerge(const Session& session);

  signals:
    // The conflict in row `row` of the merge's list was chosen: shown on the map.
    void conflictChosen(int row);
    // Conflict of points `k` (its place among those that can be chosen for) is to be resolved so.
    void choiceAsked(int k, FileMerge::Choice choice);

  private:
    void followSelection();

    QTreeWidget* m_list = nullptr;
    std::vector<QPushButton*> m_buttons;  // ours, theirs, both, by hand
    std::vector<int> m_choosable;         // the rows that are conflicts of points
    std::vector<bool> m_bothAllowed;      // of each of those
};
