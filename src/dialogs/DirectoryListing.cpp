#include "dialogs/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "frontline/FileName.h"
#include "frontline/TypedPath.h"

namespace {

// Sorts by the case-folded name, computed once per name rather than in every comparison, and
// by the name itself between names that differ only in case.
QStringList sortedIgnoringCase(std::vector<std::pair<QString, QString>>& keyed) {
    std::sort(keyed.begin(), keyed.end());
    QStringList names;
    names.reserve(qsizetype(keyed.size()));
    for (auto& entry : keyed) {
        names.append(std::move(entry.second));
    }
    return names;
}

bool isDirectory(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

DirectoryListing DirectoryListing::read(const QString& path) {
    // The names as bytes: Qt's own listing would turn a name that is not UTF-8 into another.
    DIR* dir = ::opendir(FileName::encode(path).constData());
    if (!dir) {
        return {{}, {}, QString::fromLocal8Bit(std::strerror(errno))};
    }
    std::vector<std::pair<QString, QString>> directories;
    std::vector<std::pair<QString, QString>> files;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;  // ".", ".." and hidden entries
        }
        // As QDir lists them: links by what they lead to, broken links and devices not at all.
        // The entry's own type answers for all but links and file systems that give none.
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(fd, entry->d_name, &info, 0) != 0 ||
                !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) {
                continue;
            }
            isDir = S_ISDIR(info.st_mode);
        } else if (entry->d_type != DT_DIR && entry->d_type != DT_REG) {
            continue;
        }
        QString name = FileName::decode(QByteArrayView(entry->d_name));
        QString key = name.toCaseFolded();
        (isDir ? directories : files).emplace_back(std::move(key), std::move(name));
    }
    ::closedir(dir);
    return {sortedIgnoringCase(directories), sortedIgnoringCase(files), {}};
}

QString DirectoryListing::workingDirectory() {
    // As bytes: a name that is not UTF-8 is still where the user is.
    const QString working = TypedPath::workingDirectory();
    return !working.isEmpty() && isDirectory(FileName::encode(working)) ? working : QString();
}

QString DirectoryListing::startDirectory() {
    if (QString working = workingDirectory(); !working.isEmpty()) {
        return working;
    }
    const QString home = QDir::homePath();
    if (!home.isEmpty() && QFileInfo(home).isDir()) {
        return QDir::cleanPath(home);
    }
    return QDir::rootPath();
}
