/*
 * Rebuilds the menu from scratch on each call, one action per path in the order given. The shown
 * text is only for reading; the action keeps the unaltered path and passes that to the callback.
 */
#include "ui/RecentFilesMenu.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "frontline/FileName.h"

namespace RecentFilesMenu {

void fill(QMenu& menu, const QStringList& files, const std::function<void(const QString&)>& open) {
    menu.clear();
    if (files.isEmpty()) {
        menu.addAction(QStringLiteral("No recent files"))->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files.at(i);
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString name = FileName::shown(path.mid(slash + 1));
        // For "/a.dat" the slash is at 0, and left(0) would give an empty folder, so the root is
        // named instead.
        const QString folder = FileName::shown(
            QDir::toNativeSeparators(slash > 0 ? path.left(slash) : QStringLiteral("/")));
        // A name's own & would otherwise be taken for a mnemonic.
        QString number = QString::number(i + 1);
        // The mnemonic goes before the last digit: 3 becomes "&3" and 10 becomes "1&0".
        number.insert(number.size() - 1, u'&');
        QAction* action =
            menu.addAction(QStringLiteral("%1 %2  (%3)")
                               .arg(number, QString(name).replace(u'&', QStringLiteral("&&")),
                                    QString(folder).replace(u'&', QStringLiteral("&&"))));
        action->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        action->setData(path);
        // The lambda holds its own copies of the path and the callback, since it runs long after
        // the references passed to fill() may have ended.
        QObject::connect(action, &QAction::triggered, &menu, [open, path] { open(path); });
    }
}

}  // namespace RecentFilesMenu
