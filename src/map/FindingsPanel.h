#pragma once

#include <vector>

#include <QTreeWidget>

#include "frontline/CheckFinding.h"

// The list of what the target program will read and what Save will do, as the user works:
// each finding's kind, place and sentence (the whole sentence in the row's tip). Only the rows
// that differ from what it shows are written again. A click or Enter on one asks to go to its
// line and row.
class FindingsPanel : public QTreeWidget {
    Q_OBJECT
  public:
    explicit FindingsPanel(QWidget* parent);

    void list(const std::vector<CheckFinding>& findings);

  signals:
    // Queued: going to a line draws the map and this list again.
    void chosen(int line, int row);

  private:
    std::vector<CheckFinding> m_listed;  // what the rows show
};
