#include "frontline/FrontLineFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>

#include "frontline/FrontLineFormat.h"
#include "frontline/SafeSave.h"

namespace FrontLineFile {

namespace {

QString quoted(const QString& path) {
    return quotedName(path);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// An open file descriptor for reading that closes itself.
class ReadHandle {
  public:
    explicit ReadHandle(const QString& path)
        // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
        : m_fd(::open(QFile::encodeName(path).constData(),
                      O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)),
          m_error(m_fd < 0 ? errno : 0) {}
    ~ReadHandle() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;

    int fd() const { return m_fd; }
    int error() const { return m_error; }

  private:
    int m_fd;
    int m_error;
};

// What a path holds, for the messages: a regular file passes, everything else is named.
std::optional<QString> notARegularFile(const QString& path, mode_t mode) {
    if (S_ISREG(mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("%1 is a directory, not a front-line file.").arg(quoted(path));
    }
    return QStringLiteral(
               "%1 is not a regular file (a device, a pipe or a socket), so it was "
               "left alone.")
        .arg(quoted(path));
}

// Reads up to `limit` bytes from the current position, fewer only at the end of the file.
Result<QByteArray, int> readUpTo(int fd, qint64 limit) {
    QByteArray data(limit, '\0');
    qint64 got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(limit - got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed(errno);
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    data.resize(got);
    return data;
}

}  // namespace

QString printableName(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : QDir::toNativeSeparators(path)) {
        if (c == u'\n') {
            shown += QStringLiteral("\\n");
        } else if (c == u'\t') {
            shown += QStringLiteral("\\t");
        } else if (c == u'\r') {
            shown += QStringLiteral("\\r");
        } else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator) {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

QString quotedName(const QString& path) {
    return u'"' + printableName(path) + u'"';
}

QString joinPath(const QString& directory, const QString& name) {
    const QChar separator = QDir::separator();
    return directory.endsWith(separator) ? directory + name : directory + separator + name;
}

QString shortFileMessage(const QString& path, qint64 size) {
    return QStringLiteral(
               "%1 is not a front-line file: it holds %2 bytes, and a front-line file "
               "holds at least %3.")
        .arg(quoted(path))
        .arg(size)
        .arg(FrontLineFormat::kAreaBytes);
}

Result<RawArea> readRecordArea(const QString& path) {
    const ReadHandle file(path);
    if (file.fd() < 0) {
        return failed(QStringLiteral("%1 could not be opened: %2.")
                          .arg(quoted(path), systemReason(file.error())));
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) {
        return failed(
            QStringLiteral("%1 could not be read: %2.").arg(quoted(path), systemReason(errno)));
    }
    if (std::optional<QString> refused = notARegularFile(path, info.st_mode)) {
        return failed(*refused);
    }
    Result<QByteArray, int> area = readUpTo(file.fd(), FrontLineFormat::kAreaBytes);
    if (!area) {
        return failed(QStringLiteral("%1 could not be read: %2.")
                          .arg(quoted(path), systemReason(area.error())));
    }
    RawArea result;
    result.area = *std::move(area);
    // A file that shrank while it was read is as long as what could be read.
    result.size = result.area.size() < FrontLineFormat::kAreaBytes ? result.area.size()
                                                                   : qint64(info.st_size);
    return result;
}

Result<FrontLineTable> load(const QString& path) {
    const Result<RawArea> raw = readRecordArea(path);
    if (!raw) {
        return failed(raw.error());
    }
    if (raw->area.size() < FrontLineFormat::kAreaBytes) {
        return failed(shortFileMessage(path, raw->area.size()));
    }
    return FrontLineFormat::decode(raw->area);
}

Result<void> save(const FrontLineTable& table, const QString& path,
                  const std::function<void(int)>& progress) {
    const Result<QByteArray, FrontLineFormat::UnsavablePoint> area = FrontLineFormat::encode(table);
    if (!area) {
        return failed(area.error().message());
    }
    const SafeSave::Outcome saved = SafeSave::write(*area, path, progress);
    if (!saved) {
        return failed(saveMessage(saved.error(), path));
    }
    return {};
}

QString saveMessage(const SafeSave::Failure& outcome, const QString& path) {
    using SafeSave::Step;
    const QString file = quoted(path);
    const QString reason = systemReason(outcome.error);
    const QString nothing = QStringLiteral(" Nothing was saved.");
    if (outcome.failedAt == Step::SyncFolder) {
        return QStringLiteral(
                   "%1 was saved, but its folder could not be synced to disk: %2. After a "
                   "power failure the old file may come back; save again to be sure.")
            .arg(file, reason);
    }
    if (outcome.failedAt == Step::KeepPrivileges) {
        return QStringLiteral(
                   "%1 was saved, but the set-user-ID or set-group-ID bit or the file capability "
                   "that writing it cleared could not be put back: %2. Set them again (chmod, "
                   "setcap) before the file is used.")
            .arg(file, reason);
    }
    if (!outcome.untouched) {
        return QStringLiteral(
                   "%1 could not be written: %2, and putting its old contents back failed "
                   "too: %3. The file may be damaged. The table is still in memory: save it "
                   "under another name.")
            .arg(file, reason, systemReason(outcome.restoreError));
    }
    switch (outcome.failedAt) {
        case Step::NotRegular:
            return *notARegularFile(path, outcome.fileType) + nothing;
        case Step::UnsafeLink:
            return QStringLiteral(
                       "%1 is a symbolic link in a folder that other users may write, and it "
                       "belongs neither to you nor to the folder's owner, so it may have been "
                       "put there to make you overwrite another file; it was not followed. "
                       "Save under another name, or remove the link.")
                       .arg(file) +
                   nothing;
        case Step::Busy:
            return QStringLiteral(
                       "%1 is being saved by another program (the lock on it was not released "
                       "within 10 seconds). Try again in a moment.")
                       .arg(file) +
                   nothing;
        case Step::Privileges:
            return QStringLiteral(
                       "%1 has a set-user-ID or set-group-ID bit or a file capability, which "
                       "writing the file would clear, and you may not set it again; ask the "
                       "file's owner or an administrator to save it.")
                       .arg(file) +
                   nothing;
        case Step::Changed:
            return QStringLiteral("%1 was changed by another program during the save.").arg(file) +
                   nothing;
        case Step::Open:
            return QStringLiteral("%1 could not be opened for writing: %2.").arg(file, reason) +
                   nothing;
        case Step::Read:
            return QStringLiteral("%1 could not be read to keep its other bytes: %2.")
                       .arg(file, reason) +
                   nothing;
        case Step::Sync:
            return QStringLiteral("%1 could not be written to disk: %2.").arg(file, reason) +
                   nothing;
        case Step::Publish:
            return QStringLiteral("%1 could not be replaced: %2.").arg(file, reason) + nothing;
        case Step::Write:
        case Step::None:
        case Step::SyncFolder:
        case Step::KeepPrivileges:
            break;
    }
    return QStringLiteral("%1 could not be written: %2.").arg(file, reason) + nothing;
}

}  // namespace FrontLineFile
