#include "dialogs/FileList.h"

#include <QRegularExpression>

#include "dialogs/ListKeys.h"

namespace {

// The names that match a wildcard pattern without regard to case. "*.dat" and its like, a
// star and a fixed ending, are the common case and need no regular expression.
QStringList matching(const QStringList& names, const QString& pattern) {
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[]"));
    QStringList result;
    const QString ending = pattern.mid(1);
    if (pattern.startsWith(u'*') && !ending.contains(wildcard)) {
        for (const QString& name : names) {
            if (name.endsWith(ending, Qt::CaseInsensitive)) {
                result.append(name);
            }
        }
        return result;
    }
    const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : names) {
        if (expression.match(name).hasMatch()) {
            result.append(name);
        }
    }
    return result;
}

}  // namespace

FileList::FileList(QWidget* parent) : FocusMarkedList(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling && !selectedItems().isEmpty()) {
            emit fileClicked();
        }
    });
}

void FileList::setDirectory(const QString& directory, const DirectoryListing& listing) {
    m_directory = directory;
    m_files = listing.files;
    fill();
}

void FileList::setPattern(const QString& pattern) {
    m_pattern = pattern;
    fill();
}

QString FileList::selectedName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void FileList::fill() {
    m_filling = true;
    clear();
    if (!m_pattern.isEmpty()) {
        addItems(matching(m_files, m_pattern));
    }
    setCurrentRow(-1);
    m_filling = false;
}

void FileList::keyPressEvent(QKeyEvent* event) {
    if (!ListKeys::selectCurrentOnArrow(this, event)) {
        FocusMarkedList::keyPressEvent(event);
    }
}
