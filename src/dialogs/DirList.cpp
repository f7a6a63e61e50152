#include "dialogs/DirList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include "dialogs/ListKeys.h"
#include "frontline/FileName.h"

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;

// Why a path cannot be entered as a directory, or nothing when it can.
QString whyNotEnterable(const QString& path) {
    const QByteArray native = FileName::encode(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        return QString::fromLocal8Bit(std::strerror(ENOTDIR));
    }
    if (::faccessat(AT_FDCWD, native.constData(), X_OK, AT_EACCESS) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

// The folder above, by the text of the path alone: a name that is not UTF-8 must not pass
// through Qt's file functions, which would read it as another.
QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Indents each entry by its depth: two spaces a level, or less where that would cut the widest
// name, so that deep folders keep room for their names.
class DepthDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setStep(int pixels) { m_step = pixels; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem moved = option;
        moved.rect.setLeft(option.rect.left() + m_step * index.data(kDepthRole).toInt());
        QStyledItemDelegate::paint(painter, moved, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += m_step * index.data(kDepthRole).toInt();
        return size;
    }

  private:
    int m_step = 0;
};

}  // namespace

DirList::DirList(QWidget* parent, const QString& start)
    : FocusMarkedList(parent),
      m_path(!start.isEmpty() && whyNotEnterable(start).isEmpty()
                 ? QDir::cleanPath(start)
                 : DirectoryListing::startDirectory()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new DepthDelegate(this));
    m_listing = DirectoryListing::read(m_path);
    fill();
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { open(item->data(kPathRole).toString()); });
}

bool DirList::setPath(const QString& path) {
    if (!whyNotEnterable(path).isEmpty()) {
        return false;
    }
    const QString target = QDir::cleanPath(path);
    if (target == m_path) {
        return true;
    }
    m_path = target;
    m_listing = DirectoryListing::read(m_path);
    fill();
    emit pathChanged();
    return true;
}

void DirList::open(const QString& path) {
    if (const QString why = whyNotEnterable(path); !why.isEmpty()) {
        emit cannotEnter(path, why);
        return;
    }
    setPath(path);
}

void DirList::fill() {
    clear();
    QStringList ancestors;
    for (QString dir = m_path;; dir = parentOf(dir)) {
        ancestors.prepend(dir);
        if (dir == u"/") {
            break;
        }
    }
    // All rows in one insertion, then their icons, paths and depths.
    QStringList texts;
    texts.reserve(ancestors.size() + m_listing.directories.size());
    for (const QString& ancestor : ancestors) {
        const QString name = ancestor.mid(ancestor.lastIndexOf(u'/') + 1);
        texts.append(FileName::shown(name.isEmpty() ? ancestor : name));
    }
    for (const QString& child : m_listing.directories) {
        texts.append(FileName::shown(child));
    }
    addItems(texts);
    const int deepest = int(ancestors.size());
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        const bool isAncestor = row < ancestors.size();
        entry->setIcon(isAncestor ? open : closed);
        entry->setToolTip(entry->text());
        entry->setData(kDepthRole, isAncestor ? row : deepest);
        entry->setData(kPathRole, isAncestor
                                      ? ancestors.at(row)
                                      : (m_path == u"/" ? m_path : m_path + u'/') +
                                            m_listing.directories.at(row - ancestors.size()));
    }
    measureNames();
    fitIndent();
    setCurrentRow(int(ancestors.size()) - 1);
}

void DirList::resizeEvent(QResizeEvent* event) {
    FocusMarkedList::resizeEvent(event);
    fitIndent();
}

void DirList::measureNames() {
    // What each depth's widest entry needs without an indent: the ancestors one a depth, the
    // subdirectories all at the deepest. One sizeHint gives the icon and margins, which every
    // entry shares; the text's width is the rest.
    m_needs.clear();
    if (count() == 0) {
        return;
    }
    auto* delegate = static_cast<DepthDelegate*>(itemDelegate());
    delegate->setStep(0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QFontMetrics metrics = fontMetrics();
    const int margins = delegate->sizeHint(option, indexFromItem(item(0))).width() -
                        metrics.horizontalAdvance(item(0)->text());
    for (int row = 0; row < count(); ++row) {
        const int depth = item(row)->data(kDepthRole).toInt();
        const int needs = margins + metrics.horizontalAdvance(item(row)->text());
        if (depth >= int(m_needs.size())) {
            m_needs.resize(size_t(depth) + 1, 0);
        }
        m_needs[size_t(depth)] = std::max(m_needs[size_t(depth)], needs);
    }
}

void DirList::fitIndent() {
    // The step that leaves the widest entry whole at its depth, within two spaces a level.
    const int room = viewport()->width();
    int step = fontMetrics().horizontalAdvance(QStringLiteral("  "));
    for (std::size_t depth = 1; depth < m_needs.size(); ++depth) {
        if (m_needs[depth] + int(depth) * step > room) {
            step = std::max(1, (room - m_needs[depth]) / int(depth));
        }
    }
    static_cast<DepthDelegate*>(itemDelegate())->setStep(step);
    viewport()->update();
}

void DirList::keyPressEvent(QKeyEvent* event) {
    // Enter opens the entry and goes no further, so it never reaches a dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QListWidgetItem* item = currentItem()) {
            open(item->data(kPathRole).toString());
        }
        event->accept();
        return;
    }
    if (ListKeys::selectCurrentOnArrow(this, event)) {
        return;
    }
    FocusMarkedList::keyPressEvent(event);
}
