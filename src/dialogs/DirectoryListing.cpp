#include "dialogs/DirectoryListing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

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

}  // namespace

DirectoryListing DirectoryListing::read(const QString& path) {
    std::vector<std::pair<QString, QString>> directories;
    std::vector<std::pair<QString, QString>> files;
    QDirIterator it(path, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString name = info.fileName();
        QString key = name.toCaseFolded();
        (info.isDir() ? directories : files).emplace_back(std::move(key), std::move(name));
    }
    return {sortedIgnoringCase(directories), sortedIgnoringCase(files)};
}

QString DirectoryListing::startDirectory() {
    QString working = QDir::currentPath();
    if (!working.isEmpty() && QFileInfo(working).isDir()) {
        return working;
    }
    const QString home = QDir::homePath();
    if (!home.isEmpty() && QFileInfo(home).isDir()) {
        return QDir::cleanPath(home);
    }
    return QDir::rootPath();
}
