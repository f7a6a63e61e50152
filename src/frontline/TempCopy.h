#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QByteArrayView>

#include "frontline/UniqueFd.h"

// A copy being made beside a file: unnamed (O_TMPFILE) where the file system allows, so that a
// killed save leaves nothing; it takes the file's one temporary name only for the moment before
// it takes the file's place, or from the start where the file system has no unnamed files.
// While it has that name the save holds a lock on the folder, so that whatever another save finds
// at that name is a leftover of a killed save, which it removes: a regular file of one link that
// this process's user owns. Anything else at that name stays, and the name is refused (EEXIST).
// Every function returns 0 or an errno.
class TempCopy {
  public:
    // The one temporary name of the file named `name`: ".korvane-save-" and eleven letters or
    // digits that stand for that name. Short, so that a name of 255 bytes still has one.
    static QByteArray nameFor(QByteArrayView name);

    TempCopy(int folderFd, const QByteArray& target, mode_t mode);
    ~TempCopy();
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;

    int fd() const { return m_fd.get(); }
    int error() const { return m_error; }  // why there is no copy

    // Gives the unnamed copy the file's temporary name.
    int name();

    // Puts the copy in the place of `target`, which must not exist.
    int publishNew(const QByteArray& target);

    // Puts the named copy in the place of `target` and the old file under the temporary name,
    // in one step, so that the old file can still be put back (EINVAL where the file system
    // cannot exchange two names).
    int exchange(const QByteArray& target);

    // Renames the named copy over `target`.
    int publishOver(const QByteArray& target);

    // Removes what the temporary name holds now (after an exchange, the old file).
    void remove();

  private:
    int takeName();
    void releaseName();
    int linkUnnamed(const QByteArray& name);

    int m_folder;
    QByteArray m_name;  // the file's one temporary name
    UniqueFd m_fd;
    int m_error = 0;
    bool m_named = false;  // the copy has the temporary name
    bool m_folderLocked = false;
};
