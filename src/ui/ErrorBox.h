#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The program's modal message box: titled "Error", one OK button. It shows its whole text,
// wrapped, however long a file name in it is; it is wide enough for a window manager to show
// its whole title; and when it closes no button of the window it came from is left drawn
// pressed (a box opened from a focus change that a click on a button caused would otherwise
// leave that button down, its release gone to the box).
namespace ErrorBox {

void show(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Warning);

// The text as the box shows it: a line break allowed inside every run of more characters than
// a line of the narrowest box holds (a long file name has no place of its own to break). The
// breaks are zero-width spaces: invisible, and removed by removeBreaks().
QString breakable(const QString& text);
QString removeBreaks(QString shown);

}  // namespace ErrorBox
