#include "dialogs/DirList.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

#include "dialogs/ListKeys.h"

namespace {

constexpr int kPathRole = Qt::UserRole;

}  // namespace

DirList::DirList(QWidget* parent)
    : FocusMarkedList(parent), m_path(DirectoryListing::startDirectory()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    m_listing = DirectoryListing::read(m_path);
    fill();
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setPath(item->data(kPathRole).toString()); });
}

bool DirList::setPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir() || !info.isExecutable()) {
        return false;
    }
    const QString target = QDir::cleanPath(info.absoluteFilePath());
    if (target == m_path) {
        return true;
    }
    m_path = target;
    m_listing = DirectoryListing::read(m_path);
    fill();
    emit pathChanged();
    return true;
}

void DirList::fill() {
    clear();
    QStringList ancestors;
    for (QDir dir(m_path);;) {
        ancestors.prepend(dir.absolutePath());
        if (!dir.cdUp()) {
            break;
        }
    }
    // All rows in one insertion, then their icons and paths.
    QStringList texts;
    texts.reserve(ancestors.size() + m_listing.directories.size());
    int depth = 0;
    for (const QString& ancestor : ancestors) {
        const QString name = QFileInfo(ancestor).fileName();
        texts.append(QString(depth * 2, u' ') + (name.isEmpty() ? ancestor : name));
        ++depth;
    }
    const QString indent(depth * 2, u' ');
    for (const QString& child : m_listing.directories) {
        texts.append(indent + child);
    }
    addItems(texts);

    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QDir here(m_path);
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        const bool isAncestor = row < ancestors.size();
        entry->setIcon(isAncestor ? open : closed);
        entry->setData(kPathRole,
                       isAncestor
                           ? ancestors.at(row)
                           : here.filePath(m_listing.directories.at(row - ancestors.size())));
    }
    setCurrentRow(int(ancestors.size()) - 1);
}

void DirList::keyPressEvent(QKeyEvent* event) {
    // Enter opens the entry and goes no further, so it never reaches a dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QListWidgetItem* item = currentItem()) {
            setPath(item->data(kPathRole).toString());
        }
        event->accept();
        return;
    }
    if (ListKeys::selectCurrentOnArrow(this, event)) {
        return;
    }
    FocusMarkedList::keyPressEvent(event);
}
