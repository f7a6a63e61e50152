#include "dialogs/FileList.h"

#include <QDir>

FileList::FileList(QWidget* parent) : QListWidget(parent), m_directory(QDir::currentPath()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    fill();
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling && !selectedItems().isEmpty()) {
            emit fileClicked();
        }
    });
}

void FileList::setDirectory(const QString& directory) {
    m_directory = directory;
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
    // QDir matches name filters without regard to case unless told otherwise; a directory that
    // cannot be read gives no entries.
    QDir dir(m_directory);
    dir.setNameFilters({m_pattern});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    addItems(dir.entryList());
    setCurrentRow(-1);
    m_filling = false;
}
