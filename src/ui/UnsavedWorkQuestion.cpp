/*
 * Puts together one question from the kinds of unsaved work that the caller reports, and returns
 * which of three buttons ended it. The flags are independent, so the explanation may hold several
 * sentences; saving or discarding is left to the caller.
 */
#include "ui/UnsavedWorkQuestion.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "ui/ErrorBox.h"

namespace UnsavedWorkQuestion {

Answer ask(QWidget* parent, const Unsaved& unsaved) {
    const QString& file = unsaved.file;
    // Work without a file yet is asked about under the name FRNTLINE.DAT.
    const QString name =
        file.isEmpty() ? QStringLiteral("FRNTLINE.DAT") : QFileInfo(file).fileName();
    const QString question = QStringLiteral("Save the changes to %1?").arg(name);
    QStringList what;
    if (unsaved.tableChanged) {
        // A path alone is not enough: with `fileWritten` false the lines count as saved nowhere,
        // even if `file` is set.
        what << (file.isEmpty() || !unsaved.fileWritten
                     ? QStringLiteral("The lines are saved in no file yet.")
                     : QStringLiteral("The lines differ from the file."));
    }
    if (unsaved.mapChanged) {
        what << QStringLiteral("The map's picture or settings differ from its map file.");
    }
    if (unsaved.rowsTyped) {
        what << QStringLiteral("Rows typed in the grid are not stored yet; Save stores them.");
    }
    // Added whatever the flags are, so the informative text is never empty.
    what << QStringLiteral("Discard loses them.");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Korvane"), ErrorBox::breakable(question),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("unsavedWork"));
    box.setAccessibleName(question);
    box.setInformativeText(what.join(u' '));
    QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    for (auto [button, name] :
         {std::pair{save, "save"}, std::pair{discard, "discard"}, std::pair{cancel, "cancel"}}) {
        button->setObjectName(QLatin1String(name));
    }
    // Enter saves here, as that answer loses nothing; Escape goes to Cancel.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    const QAbstractButton* chosen = box.clickedButton();
    // Anything other than Save or Discard, a null button included, counts as Cancel.
    return chosen == save ? Answer::Save : chosen == discard ? Answer::Discard : Answer::Cancel;
}

}  // namespace UnsavedWorkQuestion
