#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The program's modal message box: titled "Error", one OK button. It is wide enough for a
// window manager to show its whole title, and when it closes no button of the window it came
// from is left drawn pressed (a box opened from a focus change that a click on a button caused
// would otherwise leave that button down, its release gone to the box).
namespace ErrorBox {

void show(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Warning);

}  // namespace ErrorBox
