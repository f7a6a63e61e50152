#pragma once

#include <array>
#include <functional>

#include <QUndoStack>

#include "frontline/FrontLineTable.h"
#include "frontline/PointGrid.h"

class Module1;

// One history of every change to the table and the current line, from any window: a map
// gesture, a Refresh or line switch, a load. It hears of each change from the module's
// announcement, so that it needs no caller to tell it; a change that changed nothing is no
// step. Undo and redo bring back the table, the current line and the grid as they were (rows
// typed and not yet stored among them), and never touch a file.
class TableHistory {
  public:
    struct State {
        FrontLineTable table;
        qint16 currentLine = 0;
        std::array<GridRow, PointGrid::kRows> grid{};
        bool operator==(const State&) const = default;
    };
    // Shows a state: the table and the current line put back, the line shown, the grid's rows
    // typed again where they differed from the table.
    using Restore = std::function<void(const State&)>;

    TableHistory(Module1& module, Restore restore);

    QUndoStack& stack() { return m_stack; }

    // After every announcement of the module: a step when the table or the current line changed.
    void changed(const PointGrid& grid);
    // After the user typed into the grid: what a later step's "before" holds.
    void typed(const PointGrid& grid);

    void apply(const State& state);

  private:
    State now(const PointGrid& grid) const;

    Module1& m_module;
    Restore m_restore;
    QUndoStack m_stack;
    State m_last;                                     // after the last step
    std::array<GridRow, PointGrid::kRows> m_typed{};  // the grid as the user left it since
    bool m_applying = false;
};
