#include "dialogs/SystemDrives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

QStringList SystemDrives::roots() const {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Single files bind-mounted into place are no drives.
        if (volume.isValid() && QFileInfo(root).isDir() && !roots.contains(root)) {
            roots << root;
        }
    }
    roots.sort();
    return roots;
}

bool SystemDrives::isReady(const QString& root) const {
    const QFileInfo info(root);
    return info.isDir() && info.isExecutable() && info.isReadable() && QDir(root).exists();
}
