#include "dialogs/DirList.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace {

constexpr int kPathRole = Qt::UserRole;

}  // namespace

DirList::DirList(QWidget* parent) : QListWidget(parent), m_path(QDir::currentPath()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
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
    fill();
    emit pathChanged();
    return true;
}

void DirList::fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QStringList ancestors;
    for (QDir dir(m_path);;) {
        ancestors.prepend(dir.absolutePath());
        if (!dir.cdUp()) {
            break;
        }
    }
    int depth = 0;
    for (const QString& ancestor : ancestors) {
        const QString name = QFileInfo(ancestor).fileName();
        auto* item = new QListWidgetItem(
            open, QString(depth * 2, u' ') + (name.isEmpty() ? ancestor : name), this);
        item->setData(kPathRole, ancestor);
        ++depth;
    }
    setCurrentRow(count() - 1);
    // A directory that cannot be read simply shows no subdirectories.
    const QFileInfoList children = QDir(m_path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                              QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& child : children) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, u' ') + child.fileName(), this);
        item->setData(kPathRole, child.absoluteFilePath());
    }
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
    QListWidget::keyPressEvent(event);
}
