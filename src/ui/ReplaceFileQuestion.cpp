#include "ui/ReplaceFileQuestion.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include "frontline/FrontLineFile.h"
#include "frontline/TypedPath.h"
#include "ui/ErrorBox.h"

namespace ReplaceFileQuestion {

QString text(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const QString folder = TypedPath::shown(TypedPath::folderOf(path), QDir::homePath());
    return QStringLiteral("%1 already exists in %2. Replace it?")
        .arg(FrontLineFile::printableName(name), FrontLineFile::printableName(folder));
}

bool ask(QWidget* parent, const QString& path) {
    const QString question = text(path);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Korvane"), ErrorBox::breakable(question),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("replaceFile"));
    box.setAccessibleName(question);
    box.setInformativeText(
        QStringLiteral("Replace writes these lines over it; Cancel writes nothing."));
    QPushButton* replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    replace->setObjectName(QStringLiteral("replace"));
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
}

}  // namespace ReplaceFileQuestion
