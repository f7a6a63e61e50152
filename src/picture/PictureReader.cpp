#include "picture/PictureReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

#include "frontline/FileName.h"

namespace PictureReader {

namespace {

// Why the reader failed: Qt's own words, except where it has none (its JPEG reader says
// "Unknown error" of a file cut short or damaged).
QString whyNot(const QImageReader& reader) {
    switch (reader.error()) {
        case QImageReader::InvalidDataError:
            return QStringLiteral("its data is damaged or cut short");
        case QImageReader::DeviceError:
            return QStringLiteral("the file could not be read");
        case QImageReader::UnknownError:
            if (reader.errorString() == QLatin1String("Unknown error")) {
                return QStringLiteral("its data is damaged or cut short");
            }
            break;
        default:
            break;
    }
    return reader.errorString();
}

// Qt's allocation limit is one for the whole program: one read at a time raises and restores it.
std::mutex g_limit;

// Whether the picture is turned a quarter round as it is shown (a JPEG's EXIF orientation), so
// that what its header says across is down as shown.
bool turnsAQuarter(const QImageReader& reader) {
    return reader.autoTransform() &&
           reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

// The picture's size as it is shown, its own turn applied.
QSize shownSize(const QImageReader& reader) {
    return turnsAQuarter(reader) ? reader.size().transposed() : reader.size();
}

Picture read(QImageReader& reader, QSize largest) {
    reader.setAutoTransform(true);
    Picture out;
    out.source = shownSize(reader);
    if (!out.source.isValid()) {
        out.error = whyNot(reader);
        return out;
    }
    const QSize size = readSize(out.source, largest);
    if (size != out.source) {
        // Scaled as stored, then turned.
        reader.setScaledSize(turnsAQuarter(reader) ? size.transposed() : size);
    }
    // Enough for the whole picture at eight bytes a pixel, the most a format decodes to before
    // scaling; a format that scales while decoding allocates only what it reads.
    const double whole = double(out.source.width()) * out.source.height() * 8 / (1 << 20);
    const std::lock_guard<std::mutex> one(g_limit);
    const int before = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(std::max(before, int(std::min(whole + 64, 1.0e9))));
    out.image = reader.read();
    QImageReader::setAllocationLimit(before);
    if (out.image.isNull()) {
        out.error = whyNot(reader);
    }
    return out;
}

}  // namespace

QSize halved(QSize size, int times) {
    return {int(std::ceil(std::ldexp(double(size.width()), -times))),
            int(std::ceil(std::ldexp(double(size.height()), -times)))};
}

int halvingsFor(QSize source, QSize largest) {
    int times = 0;
    while (times < 30 && (halved(source, times).width() > largest.width() ||
                          halved(source, times).height() > largest.height())) {
        ++times;
    }
    return times;
}

QSize readSize(QSize source, QSize largest) {
    return halved(source, halvingsFor(source, largest));
}

namespace {

// Opens a regular file by its bytes and without waiting into `file`: a FIFO, a device, a socket
// or a folder is refused before any read, with what it is; a failed open gives the system's
// reason. Empty when it is open.
QString openRegular(const QString& path, QFile& file) {
    const int fd =
        ::open(FileName::encode(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        return S_ISDIR(st.st_mode)    ? QStringLiteral("it is a folder")
               : S_ISFIFO(st.st_mode) ? QStringLiteral("it is a FIFO (a named pipe), not a file")
               : S_ISSOCK(st.st_mode) ? QStringLiteral("it is a socket, not a file")
               : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)
                   ? QStringLiteral("it is a device, not a file")
                   : QString::fromLocal8Bit(std::strerror(error));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

// `reader` set to read the regular file at `path`, opened into `file`; empty then, else why
// not.
QString openReader(const QString& path, QFile& file, QImageReader& reader) {
    if (QString why = openRegular(path, file); !why.isEmpty()) {
        return why;
    }
    reader.setDevice(&file);
    // The name's suffix as a hint for formats without a signature; the content decides.
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    reader.setDecideFormatFromContent(true);
    return {};
}

}  // namespace

Picture readFile(const QString& path, QSize largest) {
    QFile file;
    QImageReader reader;
    if (QString why = openReader(path, file, reader); !why.isEmpty()) {
        Picture out;
        out.error = std::move(why);
        return out;
    }
    return read(reader, largest);
}

Header headerOf(const QString& path) {
    Header header;
    QFile file;
    QImageReader reader;
    if (!openReader(path, file, reader).isEmpty()) {
        return header;
    }
    reader.setAutoTransform(true);
    header.source = shownSize(reader);
    // Named as the suffix hinted it when the content agrees.
    const QByteArray format = reader.format();
    header.scaledParts = header.source.isValid() && (format == "jpeg" || format == "jpg") &&
                         reader.transformation() == QImageIOHandler::TransformationNone;
    return header;
}

Picture readPart(const QString& path, QRect clip, QSize size) {
    Picture out;
    QFile file;
    QImageReader reader;
    if (QString why = openReader(path, file, reader); !why.isEmpty()) {
        out.error = std::move(why);
        return out;
    }
    out.source = reader.size();
    reader.setClipRect(clip);
    if (size != clip.size()) {
        reader.setScaledSize(size);
    }
    out.image = reader.read();
    if (out.image.isNull()) {
        out.error = whyNot(reader);
    } else {
        out.image = std::move(out.image).convertToFormat(QImage::Format_RGB32);
    }
    return out;
}

namespace {

// The fraction of its size a JPEG decodes at for a read at `size`: a half, a quarter or an
// eighth, the smallest that still gives at least as many pixels, as Qt's JPEG reader picks it;
// it scales the rest of the way.
int decodedFraction(QSize source, QSize size) {
    const int fraction = std::min(source.width() / std::max(size.width(), 1),
                                  source.height() / std::max(size.height(), 1));
    return fraction >= 8 ? 8 : fraction >= 4 ? 4 : fraction >= 2 ? 2 : 1;
}

}  // namespace

bool showsSoonerScaled(const Header& header, QSize largest) {
    // A picture so large that even its size as held decodes at an eighth is read once: the
    // first size would decode at that eighth too, as long.
    return header.scaledParts &&
           decodedFraction(header.source, readSize(header.source, kFirst)) >
               decodedFraction(header.source, readSize(header.source, largest));
}

QSize sizeOf(const QString& path) {
    return headerOf(path).source;
}

bool isPicture(const QString& path) {
    QFile file;
    return openRegular(path, file).isEmpty() && !QImageReader::imageFormat(&file).isEmpty();
}

Picture readBytes(const QByteArray& bytes, QSize largest) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader, largest);
}

void quietQtWarnings() {
    // The formats' own categories too (qt.gui.imageio.jpeg).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*.warning=false"));
}

QTransform toGrid(const WorldFile::Place& place, QSize source, QSize read) {
    const WorldFile::Corners c = WorldFile::cornersOf(place);
    const QTransform scale = QTransform::fromScale(double(source.width()) / read.width(),
                                                   double(source.height()) / read.height());
    return scale * QTransform(c.m11, c.m12, c.m21, c.m22, c.dx, c.dy);
}

}  // namespace PictureReader
