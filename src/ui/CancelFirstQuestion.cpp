/*
 * Builds a modal box for one question and reduces its outcome to a bool that is true only for the
 * acting button.
 */
#include "ui/CancelFirstQuestion.h"

#include <QPushButton>

#include "ui/ErrorBox.h"

namespace CancelFirstQuestion {

bool ask(QWidget* parent, const Question& question) {
    QMessageBox box(question.icon, QStringLiteral("Korvane"), ErrorBox::breakable(question.text),
                    QMessageBox::NoButton, parent);
    box.setObjectName(question.objectName);
    // Takes the plain text, without the zero-width spaces that breakable() puts into the visible
    // one.
    box.setAccessibleName(question.text);
    if (!question.details.isEmpty()) {
        box.setInformativeText(question.details);
    }
    QPushButton* act = box.addButton(question.act, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    act->setObjectName(question.actObjectName);
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Compared by button, since exec() returns no standard button's value for custom buttons.
    return box.clickedButton() == act;
}

}  // namespace CancelFirstQuestion
