#include "map/HistoryList.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QUndoStack>

HistoryList::Steps::Steps(QUndoStack& stack) : m_stack(stack) {
    m_names << QStringLiteral("as loaded or started");
    follow();
}

int HistoryList::Steps::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant HistoryList::Steps::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_names.size()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
        return m_names[index.row()];
    }
    return {};
}

void HistoryList::Steps::follow() {
    QStringList names{m_names.first()};
    for (int i = 0; i < m_stack.count(); ++i) {
        names << m_stack.text(i);
    }
    // The rows both have stay, renamed where their step was (a merged step takes the name of
    // the last one); the others go and the new ones come. A row removed and put back would move
    // the current row, and with it the history.
    const qsizetype kept = std::min(names.size(), m_names.size());
    for (qsizetype i = 0; i < kept; ++i) {
        if (names[i] != m_names[i]) {
            m_names[i] = names[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (kept < m_names.size()) {
        beginRemoveRows({}, int(kept), int(m_names.size() - 1));
        m_names.erase(m_names.begin() + kept, m_names.end());
        endRemoveRows();
    }
    if (kept < names.size()) {
        beginInsertRows({}, int(kept), int(names.size() - 1));
        m_names.append(names.mid(kept));
        endInsertRows();
    }
}

HistoryList::HistoryList(QUndoStack& stack, QWidget* parent)
    : QListView(parent), m_stack(stack), m_steps(stack) {
    setModel(&m_steps);
    setItemDelegate(&m_names);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every change of the stack moves its index; a merge and a new step too.
    connect(&m_stack, &QUndoStack::indexChanged, this, [this] {
        // The rows come first, since the stack's index may name a row that does not exist until
        // follow has run.
        m_steps.follow();
        showCurrent();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // showCurrent also leads here, with the row already equal to the stack's index;
                // the comparison keeps it from setting the index again.
                if (now.isValid() && now.row() != m_stack.index()) {
                    m_stack.setIndex(now.row());
                }
            });
    showCurrent();
}

void HistoryList::showCurrent() {
    const QModelIndex current = m_steps.index(m_stack.index());
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    scrollTo(current);
}

void HistoryList::Names::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString name = item.text;
    item.text.clear();  // the panel, the selection and the focus as the style draws them
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
    auto laidOut = m_laidOut.find(name);
    // The key is the name alone, so steps of the same name share one layout. The plain format is
    // set before prepare, so that a name holding markup characters is drawn as written.
    if (laidOut == m_laidOut.end()) {
        laidOut = m_laidOut.insert(name, QStaticText(name));
        laidOut->setTextFormat(Qt::PlainText);
        laidOut->prepare(QTransform(), option.font);
    }
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
    painter->save();
    painter->setFont(option.font);
    painter->setPen(item.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // The laid-out name is not shortened to fit the row, so the clip keeps a long one inside its
    // text area.
    painter->setClipRect(text);
    painter->drawStaticText(
        QPointF(text.left(), text.top() + (text.height() - laidOut->size().height()) / 2),
        *laidOut);
    painter->restore();
}
