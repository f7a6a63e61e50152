/*
 * Undo and redo hand a whole snapshot to the restore callback, so no step computes a reverse
 * change.
 */
#include "session/WorkStep.h"

namespace {

// Steps with a merge key may merge with each other; every other step stands alone (id -1).
constexpr int kMerging = 1;

}  // namespace

WorkStep::WorkStep(WorkState before, WorkState after, const QString& name, Restore restore,
                   int mergeKey)
    : QUndoCommand(name),
      m_before(std::move(before)),
      m_after(std::move(after)),
      m_restore(std::move(restore)),
      m_mergeKey(mergeKey) {}

void WorkStep::undo() {
    m_restore(m_before);
}

void WorkStep::redo() {
    if (m_done) {
        m_restore(m_after);
    }
    m_done = true;
}

int WorkStep::id() const {
    return m_mergeKey >= 0 ? kMerging : -1;
}

bool WorkStep::mergeWith(const QUndoCommand* other) {
    // The cast relies on id(): QUndoStack offers a merge only between commands with equal ids
    // other than -1.
    const auto* next = static_cast<const WorkStep*>(other);
    if (next->m_mergeKey != m_mergeKey) {
        return false;
    }
    m_after = next->m_after;
    setText(next->text());
    // m_before still predates the first key, so typing 5 and deleting it makes the step obsolete.
    setObsolete(m_after.sameWork(m_before));
    return true;
}
