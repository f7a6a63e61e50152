/*
 * Turns announced changes into undo steps by comparing the module's present state with the last
 * one recorded. Typing updates only the kept grid rows, which become part of the next step's
 * "before". Undo and redo go through apply, which writes the module, runs the restore callback and
 * resets both records.
 */
#include "app/TableHistory.h"

#include <QUndoCommand>

#include "frontline/Module1.h"

namespace {

std::array<GridRow, PointGrid::kRows> rowsOf(const PointGrid& grid) {
    std::array<GridRow, PointGrid::kRows> rows{};
    for (int i = 0; i < PointGrid::kRows; ++i) {
        rows[i] = grid.row(i);
    }
    return rows;
}

// One step: the states before and after it.
class Step : public QUndoCommand {
  public:
    Step(TableHistory& history, TableHistory::State before, TableHistory::State after,
         const QString& text)
        : QUndoCommand(text),
          m_history(history),
          m_before(std::move(before)),
          m_after(std::move(after)) {}

    void undo() override { m_history.apply(m_before); }
    // QUndoStack::push calls redo at once, so the first call only sets the flag; later calls apply
    // the state.
    void redo() override {
        if (m_done) {
            m_history.apply(m_after);
        }
        m_done = true;  // pushing it: the change has already happened
    }

  private:
    TableHistory& m_history;
    TableHistory::State m_before;
    TableHistory::State m_after;
    bool m_done = false;
};

}  // namespace

TableHistory::TableHistory(Module1& module, Restore restore)
    : m_module(module), m_restore(std::move(restore)) {
    m_last.table = module.table;
    m_last.currentLine = module.currentLine;
}

TableHistory::State TableHistory::now(const PointGrid& grid) const {
    return State{m_module.table, m_module.currentLine, rowsOf(grid)};
}

void TableHistory::changed(const PointGrid& grid) {
    State after = now(grid);
    // An announcement made while apply runs is not a new change; recording it as a step would
    // discard the redo steps.
    if (m_applying) {
        m_last = after;
        m_typed = after.grid;
        return;
    }
    if (after.table == m_last.table && after.currentLine == m_last.currentLine) {
        m_last = after;
        m_typed = after.grid;
        return;  // nothing of the table or the line changed: no step
    }
    // The table and line come from the last record, but the rows from m_typed, so that undo also
    // brings back unstored typing.
    State before = m_last;
    before.grid = m_typed;
    const QString text = after.table == before.table
                             ? QStringLiteral("Line %1").arg(after.currentLine)
                             : QStringLiteral("Change of line %1").arg(after.currentLine);
    // Both records are copied from `after` before it is moved into the step. The stack owns the
    // step, which refers back to this history.
    m_last = after;
    m_typed = after.grid;
    m_stack.push(new Step(*this, std::move(before), std::move(after), text));
}

void TableHistory::typed(const PointGrid& grid) {
    if (!m_applying) {
        m_typed = rowsOf(grid);
    }
}

void TableHistory::apply(const State& state) {
    // Set until the callback returns, so that changed and typed calls made by it neither push a
    // step nor replace the kept rows.
    m_applying = true;
    m_module.table = state.table;
    m_module.currentLine = state.currentLine;
    m_restore(state);
    m_last = state;
    m_typed = state.grid;
    m_applying = false;
}
