#pragma once

#include <QLineEdit>

// A grid text field: the user can type or paste at most three characters, while a text that
// the program sets stays whole however long it is. QLineEdit::setMaxLength would also cut
// program-set texts such as "-8032", so the limit is applied to user edits only, after the
// fact, which covers typing, every kind of paste, drops and input methods alike.
class GridField : public QLineEdit {
    Q_OBJECT
  public:
    static constexpr int kTypedLimit = 3;

    explicit GridField(QWidget* parent = nullptr);

    // A text the program sets, whole, without the change signals that typing gives.
    void showText(const QString& text);

  private:
    void limitUserEdit(const QString& edited);
    // Reads text() rather than the signal's argument: a textChanged that was already under way
    // when limitUserEdit cut the text carries the uncut one.
    void remember() { m_before = text(); }

    QString m_before;
};
