/*
 * Turns a typed name into a path and a folder into a short caption, working on the text alone;
 * only the working directory is asked of the system. resolve settles where a typed name points,
 * and absolute gives the cleaned form that comparisons need.
 */
#include "frontline/TypedPath.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include <QDir>

#include "frontline/FileName.h"
#include "frontline/FrontLineFile.h"

namespace TypedPath {

namespace {

// A name such as "~ab" is not the home form: it stays a plain name in the folder.
bool isHomeForm(const QString& typed) {
    return typed == u"~" || typed.startsWith(u"~/");
}

}  // namespace

bool isOwnPath(const QString& typed) {
    return typed.startsWith(u'/') || isHomeForm(typed);
}

QString resolve(const QString& folder, const QString& typed, const QString& home) {
    if (isHomeForm(typed)) {
        return FrontLineFile::joinPath(home, typed.mid(2));
    }
    if (typed.startsWith(u'/')) {
        return typed;
    }
    return FrontLineFile::joinPath(folder, typed);
}

QString workingDirectory() {
    std::vector<char> buffer(4096);
    // ERANGE means the name did not fit: the buffer doubles from 4096 to at most 65536 bytes.
    // Other errors end the loop at once.
    while (!::getcwd(buffer.data(), buffer.size()) && errno == ERANGE && buffer.size() < 65536) {
        buffer.resize(buffer.size() * 2);
    }
    return ::getcwd(buffer.data(), buffer.size()) ? FileName::decode(QByteArray(buffer.data()))
                                                  : QString();
}

QString absolute(const QString& path, const QString& workingDirectory) {
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : workingDirectory + u'/' + path);
}

QString absolute(const QString& path) {
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : absolute(path, workingDirectory());
}

QString folderOf(const QString& absolutePath) {
    const qsizetype slash = absolutePath.lastIndexOf(u'/');
    // 0 is a file in the root, as "/a"; -1 is a path without a slash.
    return slash <= 0 ? QStringLiteral("/") : absolutePath.left(slash);
}

QString shown(const QString& folder, const QString& home) {
    const QString cleanHome = QDir::cleanPath(home);
    if (cleanHome.isEmpty() || cleanHome == u"/") {
        return folder;
    }
    if (folder == cleanHome) {
        return QStringLiteral("~");
    }
    // The added slash keeps "/home/ab" from counting as inside "/home/a".
    if (folder.startsWith(cleanHome + u'/')) {
        return u'~' + folder.mid(cleanHome.size());
    }
    return folder;
}

}  // namespace TypedPath
