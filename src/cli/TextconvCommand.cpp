// frntline textconv: any file as text for git's diff, never failing on one it can read: a
// front-line file as its dump, anything else as a hexadecimal dump under the reason.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QCryptographicHash>
#include <QFile>

#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/HexDump.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LineDump.h"
#include "frontline/PosixIo.h"
#include "frontline/UniqueFd.h"

namespace Commands {

namespace {

// More than this is shown by its first bytes and a checksum of the whole, so that a diff of a
// large file stays small and still changes when any byte does.
constexpr qint64 kShownBytes = 1 << 20;

struct Contents {
    QByteArray head;  // the first kShownBytes
    qint64 size = 0;
    QByteArray sha256;  // of the bytes from the record area's end on
    bool regular = true;
};

// Takes a file's bytes in order: keeps the head, hashes what follows the record area.
class Taker {
  public:
    void take(QByteArrayView piece) {
        if (m_contents.head.size() < kShownBytes) {
            m_contents.head += piece.first(
                std::min<qsizetype>(piece.size(), kShownBytes - m_contents.head.size()));
        }
        const qint64 skip =
            std::clamp<qint64>(FrontLineFormat::kAreaBytes - m_contents.size, 0, piece.size());
        m_hash.addData(piece.sliced(skip));
        m_contents.size += piece.size();
    }
    Contents done() {
        m_contents.sha256 = m_hash.result().toHex();
        return std::move(m_contents);
    }

  private:
    Contents m_contents;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads the head and hashes the rest without holding it.
Result<Contents> readContents(const QString& name) {
    Taker taker;
    if (name == CliIo::kStandard) {
        const Result<QByteArray> all = CliIo::readInput(name);
        if (!all) {
            return failed(all.error());
        }
        taker.take(*all);
        return taker.done();
    }
    const UniqueFd fd(
        ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        return failed(QStringLiteral("%1 could not be opened: %2")
                          .arg(FrontLineFile::quotedName(name), reason(errno)));
    }
    if (!S_ISREG(info.st_mode)) {
        return Contents{{}, 0, {}, false};
    }
    // Up to the length the file had when it was opened: a file that another program keeps
    // writing to would otherwise be read for ever.
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (off_t left = info.st_size; left > 0;) {
        size_t got = 0;
        const size_t want = size_t(std::min<off_t>(left, chunk.size()));
        if (const int error = PosixIo::readAt(fd.get(), chunk.data(), want, -1, &got); error != 0) {
            return failed(QStringLiteral("%1 could not be read: %2")
                              .arg(FrontLineFile::quotedName(name), reason(error)));
        }
        if (got == 0) {
            break;  // shorter now than when it was opened
        }
        taker.take(QByteArrayView(chunk.constData(), qsizetype(got)));
        left -= off_t(got);
    }
    return taker.done();
}

}  // namespace

int textconv(const QStringList& args) {
    const CommandLine line(*CommandHelp::find(QStringLiteral("textconv")), args);
    if (line.stop()) {
        return *line.stop();
    }
    if (line.operands().size() != 1) {
        return line.usageError(QStringLiteral("textconv takes one FILE"));
    }
    const QString name = line.operands().first();
    const Result<Contents> read = readContents(name);
    if (!read) {
        return CliIo::fail(CliIo::kUnusable, read.error());
    }
    // git passes a temporary name for what it takes from its history: the text never names the
    // file, or every diff would show a changed name.
    const Contents& c = *read;
    if (!c.regular) {
        CliIo::outText(QStringLiteral("not read: not a regular file\n"));
        return CliIo::finish(0);
    }
    if (const std::optional<QString> why = FrontLineFormat::whyNotAFrontLineFile(c.head)) {
        CliIo::outText(QStringLiteral("not read as a front-line file: %1\n").arg(*why));
        CliIo::out(QByteArrayView(HexDump::lines(c.head)));
        if (c.size > kShownBytes) {
            CliIo::outText(QStringLiteral("... %1 more bytes not shown; SHA-256 of the bytes "
                                          "from offset %2 on: %3\n")
                               .arg(c.size - kShownBytes)
                               .arg(FrontLineFormat::kAreaBytes)
                               .arg(QString::fromLatin1(c.sha256)));
        }
        return CliIo::finish(0);
    }
    CliIo::outText(LineDump::text(LineDump::read(c.head)));
    if (c.size > FrontLineFormat::kAreaBytes) {
        CliIo::outText(QStringLiteral("after the record area: %1 bytes, SHA-256 %2\n")
                           .arg(c.size - FrontLineFormat::kAreaBytes)
                           .arg(QString::fromLatin1(c.sha256)));
    }
    return CliIo::finish(0);
}

}  // namespace Commands
