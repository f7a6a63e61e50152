#pragma once

#include <QListWidget>

// A list that shows the keyboard focus even when no entry is current (an empty list, a file
// list before a file is chosen): a focus frame inside its border. With a current entry, the
// style marks that entry, as every list does.
class FocusMarkedList : public QListWidget {
    Q_OBJECT
  public:
    using QListWidget::QListWidget;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
