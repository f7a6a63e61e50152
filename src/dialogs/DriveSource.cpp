/*
 * Maps paths to drive roots by text alone, made absolute and cleaned, with symbolic links left
 * unresolved.
 */
#include "dialogs/DriveSource.h"

#include <QDir>

#include "dialogs/DirectoryListing.h"

namespace {

bool contains(const QString& root, const QString& path) {
    if (path == root) {
        return true;
    }
    // The slash keeps /mnt/a from claiming /mnt/ab; the root / already ends in one.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return path.startsWith(prefix);
}

}  // namespace

DriveSource::~DriveSource() = default;

QString DriveSource::driveOf(const QString& path) const {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList all = roots();
    QString best;
    for (const QString& root : all) {
        // With roots / and /home, /home/x picks /home, 5 characters against 1.
        if (contains(root, clean) && root.size() > best.size()) {
            best = root;
        }
    }
    // A path under no root gets the first one.
    return best.isEmpty() && !all.isEmpty() ? all.first() : best;
}

QString DriveSource::currentDirectory(const QString& root) const {
    const QString working = DirectoryListing::workingDirectory();
    return !working.isEmpty() && driveOf(working) == root ? working : root;
}
