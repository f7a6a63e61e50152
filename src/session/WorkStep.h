#pragma once

#include <functional>

#include <QUndoCommand>

#include "session/WorkState.h"

// One step of the history: the work before and after it, and how to bring either back. The
// change has already happened when the step is pushed, so its first redo does nothing. Typing
// into one row is one step however many keys it took: the next keys of the same row merge
// into it, and a step whose typing was all taken back leaves the history.
class WorkStep : public QUndoCommand {
  public:
    using Restore = std::function<void(const WorkState&)>;

    WorkStep(WorkState before, WorkState after, const QString& name, Restore restore,
             int typedRow = -1);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

  private:
    WorkState m_before;
    WorkState m_after;
    Restore m_restore;
    int m_typedRow;  // the row of a typing step, -1 for any other
    bool m_done = false;
};
