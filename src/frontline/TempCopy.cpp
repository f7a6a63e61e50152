/*
 * Holds the new contents of a file in a temporary file of the same folder until they take the
 * target's place. The constructor tries for a file without a name and falls back to a named one;
 * exchange() and publishOver() need the name, so name() must come before them, while publishNew()
 * takes either kind. m_named tells whether the temporary name is this object's to delete, and the
 * folder lock, once taken, is held until destruction to keep other saves off that name.
 */
#include "frontline/TempCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "frontline/FileMetadata.h"
#include "frontline/PosixIo.h"

namespace {

constexpr char kPrefix[] = ".korvane-save-";
constexpr int kDigits = 11;
// How long a save waits for another save that holds the folder's temporary names.
constexpr int kLockWaitMs = 10000;

}  // namespace

// 62 to the power of 11 exceeds 2 to the power of 64, so 11 digits hold the whole hash. The same
// target gives the same name each time, which lets takeName find what an interrupted save left.
QByteArray TempCopy::nameFor(QByteArrayView name) {
    // A 64-bit FNV-1a hash of the name, in base 62.
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    quint64 hash = 14695981039346656037ull;
    for (const char c : name) {
        hash = (hash ^ quint8(c)) * 1099511628211ull;
    }
    QByteArray result(kPrefix);
    for (int i = 0; i < kDigits; ++i) {
        result.append(kLetters[hash % 62]);
        hash /= 62;
    }
    return result;
}

TempCopy::TempCopy(int folderFd, const QByteArray& target, mode_t mode)
    : m_folder(folderFd), m_name(nameFor(target)) {
    // O_EXCL must stay out here: with O_TMPFILE it would forbid giving the file a name later.
    m_fd = UniqueFd(::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (m_fd.valid()) {
        return;
    }
    m_error = errno;
    if (m_error != EOPNOTSUPP && m_error != EISDIR && m_error != EINVAL) {
        return;  // the folder refuses any new file: a named one would fail alike
    }
    if ((m_error = takeName())) {
        return;
    }
    m_fd = UniqueFd(::openat(folderFd, m_name.constData(),
                             O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, mode));
    m_error = m_fd.valid() ? 0 : errno;
    m_named = m_fd.valid();
}

TempCopy::~TempCopy() {
    m_fd.reset();
    if (m_named) {
        ::unlinkat(m_folder, m_name.constData(), 0);
    }
    // Comes last, because once the lock is gone another save may create a file under this name,
    // which the unlink would then delete.
    releaseName();
}

int TempCopy::name() {
    if (m_named) {
        return 0;
    }
    if (const int error = takeName()) {
        return error;
    }
    if (const int error = linkUnnamed(m_name)) {
        return error;
    }
    m_named = true;
    return 0;
}

int TempCopy::publishNew(const QByteArray& target) {
    if (!m_named) {
        return linkUnnamed(target);
    }
    if (::renameat2(m_folder, m_name.constData(), m_folder, target.constData(), RENAME_NOREPLACE) !=
        0) {
        if (errno != EINVAL) {
            return errno;
        }
        // A file system without RENAME_NOREPLACE: a hard link refuses an existing name too.
        if (::linkat(m_folder, m_name.constData(), m_folder, target.constData(), 0) != 0) {
            return errno;
        }
        ::unlinkat(m_folder, m_name.constData(), 0);
    }
    m_named = false;
    return 0;
}

// Afterwards the temporary name belongs to the old file and m_named stays true, so remove() or the
// destructor deletes the old file, and a second exchange puts it back.
int TempCopy::exchange(const QByteArray& target) {
    if (::renameat2(m_folder, m_name.constData(), m_folder, target.constData(), RENAME_EXCHANGE) !=
        0) {
        return errno;
    }
    return 0;
}

int TempCopy::publishOver(const QByteArray& target) {
    if (::renameat(m_folder, m_name.constData(), m_folder, target.constData()) != 0) {
        return errno;
    }
    m_named = false;
    return 0;
}

void TempCopy::remove() {
    if (m_named && ::unlinkat(m_folder, m_name.constData(), 0) == 0) {
        m_named = false;
    }
}

int TempCopy::takeName() {
    if (const int error = PosixIo::lockExclusively(m_folder, kLockWaitMs)) {
        return error;
    }
    m_folderLocked = true;
    FileMetadata::FileInfo info{};
    if (FileMetadata::infoOf(m_folder, m_name.constData(), AT_SYMLINK_NOFOLLOW, &info) == 0) {
        // With the lock held, a regular file of our own user with one link is taken for a leftover
        // and deleted; anything else stays and the call fails.
        if (!S_ISREG(info.mode) || info.links != 1 || info.uid != ::geteuid()) {
            return EEXIST;
        }
        if (::unlinkat(m_folder, m_name.constData(), 0) != 0) {
            return errno;
        }
    }
    return 0;
}

void TempCopy::releaseName() {
    if (m_folderLocked) {
        ::flock(m_folder, LOCK_UN);
        m_folderLocked = false;
    }
}

int TempCopy::linkUnnamed(const QByteArray& name) {
    if (::linkat(m_fd.get(), "", m_folder, name.constData(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    // Without CAP_DAC_READ_SEARCH an empty path is refused; /proc names the file as well.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
    if (::linkat(AT_FDCWD, self.c_str(), m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    return errno;
}
