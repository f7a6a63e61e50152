#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "frontline/FrontLineTable.h"
#include "frontline/NumberText.h"
#include "frontline/PointGrid.h"

// A grid row that a commit cannot store.
struct CommitError {
    enum class Field { X, Y };
    int row = 0;  // 0..28
    Field field = Field::X;
    QString text;  // the text as typed
    NumberText::Failure failure = NumberText::Failure::NotANumber;
    QString message() const;
};

// The program's shared state, the table and the current line, with the line switch between the
// table and the point grid. The grid always shows currentLine.
class Module1 {
  public:
    FrontLineTable table;
    qint16 currentLine = 0;

    // Every window that shows the current line hears here of each change to it, with the grid
    // that now shows it: a switch, a Refresh, a load. The preview draws it.
    using Listener = std::function<void(const PointGrid&)>;
    void listen(Listener listener) { m_listeners.push_back(std::move(listener)); }

    // Copies the rows with a non-empty X text into table line `line` (1..20). Every such row is
    // checked first: when one cannot be converted nothing at all is stored and its error is
    // returned. A line outside 1..20 stores nothing.
    Result<void, CommitError> CommitGrid(const PointGrid& grid, qint16 line);

    // Row i as ShowLine shows it for line n (1..21): the point's numbers and visible flag, or a
    // blank row for an empty slot and for any other n.
    GridRow shownRow(qint16 n, int i) const;

    // Fills the grid from line n (1..21) and redraws the preview; other n change nothing.
    void ShowLine(qint16 n, PointGrid& grid);

    // Commits the grid into the current line, makes the selector's line current and shows it.
    // When the commit fails, nothing changes and the error is returned. Before any line was
    // chosen the grid is committed into the line about to become current, so points typed
    // early are kept.
    Result<void, CommitError> SwitchLine(PointGrid& grid, const QString& selectorText);

  private:
    std::vector<Listener> m_listeners;
};
