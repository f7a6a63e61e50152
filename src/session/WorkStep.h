#pragma once

#include <functional>

#include <QUndoCommand>

#include "session/WorkState.h"

// One step of the history: the work before and after it, and how to bring either back. The
// change has already happened when the step is pushed, so its first redo does nothing. Typing
// into one row is one step however many keys it took: the next keys of the same row merge
// into it, and a step whose typing was all taken back leaves the history. Other steps that
// carry the same merge key (the picture's opacity, slid) merge likewise, under the last name.
class WorkStep : public QUndoCommand {
  public:
    using Restore = std::function<void(const WorkState&)>;

    // Typing steps carry their row as the merge key (0 to 28); -1: the step stands alone.
    WorkStep(WorkState before, WorkState after, const QString& name, Restore restore,
             int mergeKey = -1);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

  private:
    WorkState m_before;
    WorkState m_after;
    Restore m_restore;
    int m_mergeKey;
    bool m_done = false;
};
