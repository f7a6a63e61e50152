#include "editor/GridField.h"

#include <algorithm>

#include <QSignalBlocker>

GridField::GridField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &GridField::remember);
    connect(this, &QLineEdit::textEdited, this, &GridField::limitUserEdit);
}

void GridField::showText(const QString& text) {
    if (text == this->text()) {
        return;
    }
    {
        const QSignalBlocker quiet(this);
        setText(text);
    }
    m_before = text;
}

void GridField::limitUserEdit(const QString& edited) {
    if (edited.size() <= kTypedLimit) {
        return;
    }
    const QString before = m_before;
    // Find what the edit inserted: the common start and end of the old and new texts frame it.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), edited.size());
    while (prefix < shorter && before[prefix] == edited[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == edited[edited.size() - 1 - suffix]) {
        ++suffix;
    }
    const qsizetype kept = prefix + suffix;
    const QString inserted = edited.mid(prefix, edited.size() - kept);
    const qsizetype room = std::max<qsizetype>(0, kTypedLimit - kept);
    if (inserted.size() <= room) {
        return;  // nothing inserted beyond the limit: deleting from a long text is fine
    }
    const QString allowed = inserted.left(room);
    setText(before.left(prefix) + allowed + before.right(suffix));
    setCursorPosition(static_cast<int>(prefix + allowed.size()));
}
