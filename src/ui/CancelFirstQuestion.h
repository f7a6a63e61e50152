#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// A question with one answer that acts (replace a file, lose the changes) and Cancel, which is
// the default: Enter pressed for something else, or Escape, does nothing. Each button is
// reached by its mnemonic, and a screen reader says the question itself.
namespace CancelFirstQuestion {

struct Question {
    QMessageBox::Icon icon = QMessageBox::Question;
    QString objectName;  // the box's, for tests and tools that find it
    QString text;
    QString details;        // the informative text beneath it, if any
    QString act;            // the acting button's caption, with its "&"
    QString actObjectName;  // the acting button's name; Cancel's is "cancel"
};

// True when the user chose to act.
bool ask(QWidget* parent, const Question& question);

}  // namespace CancelFirstQuestion
