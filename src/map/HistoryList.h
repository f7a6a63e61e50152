#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStaticText>
#include <QStringList>
#include <QStyledItemDelegate>

class QUndoStack;

// The history of steps as a list: the start ("as loaded or started") and every step by its
// name, the current one chosen; choosing another goes back or forward to it. A step pushed,
// merged or dropped changes only its own rows, and each name is laid out once, so that the
// list costs a gesture little however long it grows (a model reset and the standard delegate
// lay out every visible name again at every step).
class HistoryList : public QListView {
    Q_OBJECT
  public:
    explicit HistoryList(QUndoStack& stack, QWidget* parent = nullptr);

  private:
    class Steps : public QAbstractListModel {
      public:
        explicit Steps(QUndoStack& stack);
        int rowCount(const QModelIndex& parent = {}) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        // Brings the rows up to date with the stack.
        void follow();

      private:
        QUndoStack& m_stack;
        QStringList m_names;  // row 0 is the start
    };

    // Each name drawn from its text laid out once.
    class Names : public QStyledItemDelegate {
      public:
        using QStyledItemDelegate::QStyledItemDelegate;
        void paint(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override;

      private:
        mutable QHash<QString, QStaticText> m_laidOut;
    };

    void showCurrent();

    QUndoStack& m_stack;
    Steps m_steps;
    Names m_names;
};
