/*
 * Keeps a list of paths in memory and writes the whole of it to the settings when it changes. The
 * constructor reads it back, while add and existing alter it and then call store.
 */
#include "session/RecentFiles.h"

#include <sys/stat.h>

#include <QDir>
#include <QSettings>
#include <QVariantList>

#include "frontline/FileName.h"

namespace {

QSettings settings() {
    return QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
}

const QString kKey = QStringLiteral("recent/files");

bool exists(const QString& path) {
    // stat follows links, so a link whose target is gone counts as missing.
    struct stat st {};
    return ::stat(FileName::encode(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

RecentFiles::RecentFiles() {
    for (const QVariant& kept : settings().value(kKey).toList()) {
        const QString path = FileName::decode(kept.toByteArray());
        if (!path.isEmpty() && !m_files.contains(path)) {
            m_files.append(path);
        }
    }
}

void RecentFiles::add(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    // Made absolute by hand: QFileInfo would pass the name through Qt's own encoding.
    const QString absolute = QDir::isAbsolutePath(path)
                                 ? QDir::cleanPath(path)
                                 : QDir::cleanPath(QDir::currentPath() + u'/' + path);
    // Already the newest: the order stays and the settings need no write.
    if (!m_files.isEmpty() && m_files.front() == absolute) {
        return;
    }
    m_files.removeAll(absolute);
    m_files.prepend(absolute);
    // A loop, not a single removal, because the constructor takes in as many names as the settings
    // hold.
    while (m_files.size() > kMost) {
        m_files.removeLast();
    }
    store();
}

QStringList RecentFiles::existing() {
    const qsizetype before = m_files.size();
    m_files.removeIf([](const QString& path) { return !exists(path); });
    if (m_files.size() != before) {
        store();
    }
    return m_files;
}

void RecentFiles::store() const {
    QVariantList kept;
    for (const QString& path : m_files) {
        kept.append(FileName::encode(path));
    }
    QSettings out = settings();
    out.setValue(kKey, kept);
}
