#pragma once

#include <QString>
#include <QStringList>

// The files last loaded or saved, newest first, kept in the settings between runs: up to ten,
// each once. Names are kept as the file system's bytes, so that a name that is not UTF-8
// comes back naming the same file.
class RecentFiles {
  public:
    static constexpr int kMost = 10;

    RecentFiles();

    // `path` to the front (made absolute); the oldest goes beyond ten.
    void add(const QString& path);
    // The ones that exist now, newest first; the missing ones are dropped from the list too.
    QStringList existing();

  private:
    void store() const;

    QStringList m_files;
};
