/*
 * Undo and redo pass a whole stored state, before or after the change, to the restore function.
 * Typing steps share one id, so the undo stack offers each new one to the last step for merging.
 */
#include "session/WorkStep.h"

namespace {

// Typing steps merge with each other; every other step stands alone (id -1).
constexpr int kTyping = 1;

}  // namespace

WorkStep::WorkStep(WorkState before, WorkState after, const QString& name, Restore restore,
                   int typedRow)
    : QUndoCommand(name),
      m_before(std::move(before)),
      m_after(std::move(after)),
      m_restore(std::move(restore)),
      m_typedRow(typedRow) {}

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
    return m_typedRow >= 0 ? kTyping : -1;
}

bool WorkStep::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const WorkStep*>(other);
    // Rows differ, so this stays a separate step; the stack has already compared the ids.
    if (next->m_typedRow != m_typedRow) {
        return false;
    }
    m_after = next->m_after;
    // Typing "1" and then deleting it ends where the step began, and the stack then drops an
    // obsolete step. A changed selection does not count as a difference.
    setObsolete(m_after.sameWork(m_before));
    return true;
}
