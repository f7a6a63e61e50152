/*
 * Words the question for one path and leaves the box, its Cancel default and the bool result to
 * CancelFirstQuestion.
 */
#include "ui/ReplaceFileQuestion.h"

#include <QDir>

#include "frontline/FrontLineFile.h"
#include "frontline/TypedPath.h"
#include "ui/CancelFirstQuestion.h"

namespace ReplaceFileQuestion {

namespace {

QString text(const QString& path) {
    // The index after the last slash starts the name: "/work/A.DAT" gives "A.DAT".
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const QString folder = TypedPath::shown(TypedPath::folderOf(path), QDir::homePath());
    // Both values go into one arg() call; with chained calls, a "%2" inside the name would be
    // replaced by the folder.
    return QStringLiteral("%1 already exists in %2. Replace it?")
        .arg(FrontLineFile::printableName(name), FrontLineFile::printableName(folder));
}

}  // namespace

bool ask(QWidget* parent, const QString& path) {
    return CancelFirstQuestion::ask(
        parent,
        {.icon = QMessageBox::Warning,
         .objectName = QStringLiteral("replaceFile"),
         .text = text(path),
         .details = QStringLiteral("Replace writes these lines over it; Cancel writes nothing."),
         .act = QStringLiteral("&Replace"),
         .actObjectName = QStringLiteral("replace")});
}

}  // namespace ReplaceFileQuestion
