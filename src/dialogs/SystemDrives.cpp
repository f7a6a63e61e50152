#include "dialogs/SystemDrives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

// The system's drives are the source until a test installs another; defined here, beside them,
// so that DriveSource itself knows nothing of them.
namespace {

std::unique_ptr<DriveSource>& installed() {
    static std::unique_ptr<DriveSource> source;
    return source;
}

}  // namespace

const DriveSource& DriveSource::current() {
    static SystemDrives system;
    const std::unique_ptr<DriveSource>& source = installed();
    return source ? *source : static_cast<const DriveSource&>(system);
}

void DriveSource::install(std::unique_ptr<DriveSource> source) {
    installed() = std::move(source);
}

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
