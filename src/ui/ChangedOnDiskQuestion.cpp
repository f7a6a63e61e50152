/*
 * Asks the user what to do when the file on disk no longer matches the work loaded from it. The
 * three-way or four-way question builds its own box, because it has more than one acting answer;
 * the two yes-or-no questions go through CancelFirstQuestion. Nothing is read or written here:
 * each function only returns the choice, and the caller carries it out.
 */
#include "ui/ChangedOnDiskQuestion.h"

#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include "frontline/FileName.h"
#include "frontline/FrontLineFile.h"
#include "frontline/TypedPath.h"
#include "ui/CancelFirstQuestion.h"
#include "ui/ErrorBox.h"

namespace ChangedOnDiskQuestion {

namespace {

// Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole string; from
// "work/FRNTLINE.DAT" the part passed on is "FRNTLINE.DAT".
QString nameOf(const QString& file) {
    return FileName::shown(file.mid(file.lastIndexOf(u'/') + 1));
}

}  // namespace

Answer ask(QWidget* parent, const QString& file, const QDateTime& changed, bool canMerge) {
    const QString text =
        QStringLiteral("%1 was changed by another program since it was loaded.").arg(nameOf(file));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Korvane"), ErrorBox::breakable(text),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("changedOnDisk"));
    box.setAccessibleName(text);
    const QString folder =
        TypedPath::shown(TypedPath::folderOf(TypedPath::absolute(file)), QDir::homePath());
    // The folder is filled in before the date's part is joined on, so a "%1" in a folder's name is
    // not replaced by the date. An invalid `changed` drops the time and just ends the sentence.
    box.setInformativeText(
        QStringLiteral("It is in %1").arg(FrontLineFile::printableName(folder)) +
        (changed.isValid() ? QStringLiteral(" and changed on %1. ")
                                 .arg(QLocale().toString(changed, QLocale::ShortFormat))
                           : QStringLiteral(". ")) +
        QStringLiteral("Overwrite replaces its lines with these; Reload shows its lines instead of "
                       "these; ") +
        (canMerge ? QStringLiteral("Merge brings its changes and these together in the map "
                                   "window, conflict by conflict; ")
                  : QString()) +
        QStringLiteral("Cancel writes nothing."));
    QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
    QPushButton* reload = box.addButton(QStringLiteral("&Reload"), QMessageBox::ResetRole);
    // Stays null when no merge is possible; the uses of `merge` below have to allow for that.
    QPushButton* merge =
        canMerge ? box.addButton(QStringLiteral("&Merge"), QMessageBox::ApplyRole) : nullptr;
    if (merge) {
        merge->setObjectName(QStringLiteral("merge"));
    }
    QPushButton* cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    for (auto [button, name] : {std::pair{overwrite, "overwrite"}, std::pair{reload, "reload"},
                                std::pair{cancel, "cancel"}}) {
        button->setObjectName(QLatin1String(name));
    }
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // The buttons are told apart by pointer, as their roles do not identify them in exec()'s
    // result.
    const QAbstractButton* chosen = box.clickedButton();
    // `merge` is tested before it is compared: if no button was clicked, `chosen` is null and
    // would otherwise equal a null `merge`. Whatever matches no acting button ends as Cancel.
    return chosen == overwrite        ? Answer::Overwrite
           : chosen == reload         ? Answer::Reload
           : merge && chosen == merge ? Answer::Merge
                                      : Answer::Cancel;
}

bool mayReload(QWidget* parent, const QString& file) {
    return CancelFirstQuestion::ask(
        parent,
        {.icon = QMessageBox::Question,
         .objectName = QStringLiteral("reloadLoses"),
         .text = QStringLiteral("Reload %1 and lose the changes made here?").arg(nameOf(file)),
         .details = {},
         .act = QStringLiteral("&Reload"),
         .actObjectName = QStringLiteral("reload")});
}

// The folder is worked out from the path alone, which still names the place although the file has
// gone from it.
bool mayWriteAgain(QWidget* parent, const QString& file) {
    const QString folder =
        TypedPath::shown(TypedPath::folderOf(TypedPath::absolute(file)), QDir::homePath());
    return CancelFirstQuestion::ask(
        parent,
        {.icon = QMessageBox::Warning,
         .objectName = QStringLiteral("fileGone"),
         .text = QStringLiteral("%1 was deleted or moved by another program since it was "
                                "loaded.")
                     .arg(nameOf(file)),
         .details = QStringLiteral("Save writes these lines into %1 as a new file there; Cancel "
                                   "writes nothing.")
                        .arg(FrontLineFile::printableName(folder)),
         .act = QStringLiteral("&Save"),
         .actObjectName = QStringLiteral("save")});
}

}  // namespace ChangedOnDiskQuestion
