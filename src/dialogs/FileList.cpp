/*
 * Keeps one directory's file names and a wildcard pattern, and rebuilds the rows from both
 * whenever either is replaced. setDirectory and setPattern may come in either order, since each
 * stores its part and calls fill, which filters the stored names afresh. A name that differs from
 * its shown text travels in the row's item data, where selectedName finds it. The problem text is
 * painted over the empty list and is not a row.
 */
#include "dialogs/FileList.h"

#include <vector>

#include <QPainter>
#include <QRegularExpression>

#include "dialogs/ListKeys.h"
#include "frontline/FileName.h"

namespace {

constexpr int kNameRole = Qt::UserRole;

// The names that match a wildcard pattern without regard to case. "*.dat" and its like, a
// star and a fixed ending, are the common case and need no regular expression.
QStringList matching(const QStringList& names, const QString& pattern) {
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[]"));
    QStringList result;
    // For "*.dat" the ending is ".dat", so "MAP.DAT" matches by its end alone. "*" leaves an empty
    // ending, which every name has, while "*.d?t" still holds a wildcard and goes to the regular
    // expression.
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
        // Clearing a selection emits this signal too, and so may a rebuild in fill; neither must
        // pass for a click.
        if (!m_filling && !selectedItems().isEmpty()) {
            emit fileClicked();
        }
    });
}

void FileList::setDirectory(const QString& directory, const DirectoryListing& listing) {
    m_directory = directory;
    m_files = listing.files;
    m_problem = listing.problem.isEmpty()
                    ? QString()
                    : QStringLiteral("This folder cannot be read: %1.").arg(listing.problem);
    setAccessibleDescription(m_problem);
    fill();
}

void FileList::setPattern(const QString& pattern) {
    m_pattern = pattern;
    fill();
}

QString FileList::selectedName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return {};
    }
    // Only a name whose text is not its own (a byte that is not UTF-8) carries it apart.
    const QVariant kept = selected.first()->data(kNameRole);
    return kept.isValid() ? kept.toString() : selected.first()->text();
}

void FileList::setProblem(const QString& problem) {
    m_problem = problem;
    setAccessibleDescription(m_problem);
    viewport()->update();
}

void FileList::fill() {
    m_filling = true;
    clear();
    if (!m_pattern.isEmpty()) {
        QStringList names = matching(m_files, m_pattern);
        std::vector<std::pair<int, QString>> kept;  // rows whose shown text is not their name
        for (int row = 0; row < names.size(); ++row) {
            if (FileName::hasKeptBytes(names.at(row))) {
                kept.emplace_back(row, names.at(row));
                names[row] = FileName::shown(names.at(row));
            }
        }
        addItems(names);
        // The items exist only after addItems, and the saved row numbers fit because the list was
        // just cleared and filled in the order of names.
        for (const auto& [row, name] : kept) {
            item(row)->setData(kNameRole, name);
        }
    }
    // With no current row, a focused list shows the frame of FocusMarkedList, and the first arrow
    // key starts at row 0.
    setCurrentRow(-1);
    m_filling = false;
}

void FileList::keyPressEvent(QKeyEvent* event) {
    // Once a file is selected the helper declines the key, and the base class moves the selection.
    if (!ListKeys::selectCurrentOnArrow(this, event)) {
        FocusMarkedList::keyPressEvent(event);
    }
}

void FileList::paintEvent(QPaintEvent* event) {
    FocusMarkedList::paintEvent(event);
    if (m_problem.isEmpty() || count() > 0) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(4, 4, -4, -4),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_problem);
}
