/*
 * Keeps the finer levels of a picture as tiles in a nameless cache file and puts any part together
 * from them. halvings makes the levels, make writes all but the last, and readPart picks a level,
 * pastes its tiles and scales the result. Both sides place a tile through offsetIn, so the layout
 * must change there alone. Nothing is written once make has returned, and each read carries its
 * own offset, so readers share no file position.
 */
#include "picture/PictureTileFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QStorageInfo>

#include "frontline/FileName.h"
#include "picture/PictureTiles.h"

namespace {

constexpr int kTile = PictureTiles::kTile;
// Tiles at the picture's edges take a full tile's bytes too, so that a tile's offset is its index
// times this.
constexpr qint64 kTileBytes = qint64(kTile) * kTile * 4;

// To be called right after the failure, before another call changes errno.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// All of `size` bytes at `offset` read or written by `io` (pread, pwrite), or false with errno
// set; a file that ends short is an error of its own.
template <typename Bytes, typename Io>
bool whole(Io io, int fd, Bytes* bytes, qint64 size, qint64 offset, int shortError) {
    while (size > 0) {
        const ssize_t done = io(fd, bytes, std::size_t(size), offset);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        // Nothing transferred sets no errno of its own, so the caller's shortError stands in for
        // it.
        if (done <= 0) {
            if (done == 0) {
                errno = shortError;
            }
            return false;
        }
        // A call may transfer less than asked; the rest is tried from where it stopped.
        bytes += done;
        size -= done;
        offset += done;
    }
    return true;
}

bool writeAt(int fd, const uchar* bytes, qint64 size, qint64 offset) {
    return whole(::pwrite, fd, bytes, size, offset, ENOSPC);
}

bool readAt(int fd, uchar* bytes, qint64 size, qint64 offset) {
    return whole(::pread, fd, bytes, size, offset, EIO);
}

// Rounded up, so that a partly filled last tile counts: 1025 pixels at 512 a tile need 3.
int tilesAcross(int pixels) {
    return (pixels + kTile - 1) / kTile;
}

}  // namespace

// Takes over the descriptor, which the destructor closes. The levels counted are those in the
// file, without the one held whole.
PictureTileFile::PictureTileFile(int fd, QSize source, int levels)
    : m_fd(fd), m_source(source), m_levels(levels) {}

PictureTileFile::~PictureTileFile() {
    ::close(m_fd);
}

// With tiles of 512, a picture of 2000 by 1000 has 4 by 2 tiles at level 0 and 2 by 1 at level 1;
// column 1 of row 0 at level 1 is therefore index 9, after the 8 of level 0 and one of its own.
qint64 PictureTileFile::offsetIn(QSize source, int level, int column, int row) {
    qint64 index = 0;
    for (int below = 0; below < level; ++below) {
        const QSize size = PictureReader::halved(source, below);
        index += qint64(tilesAcross(size.width())) * tilesAcross(size.height());
    }
    index += qint64(row) * tilesAcross(PictureReader::halved(source, level).width()) + column;
    return index * kTileBytes;
}

std::vector<QImage> PictureTileFile::halvings(QImage whole, int count) {
    std::vector<QImage> levels;
    // Four bytes a pixel from here on, as kTileBytes counts them.
    levels.push_back(std::move(whole).convertToFormat(QImage::Format_RGB32));
    const QSize source = levels.front().size();
    for (int k = 1; k <= count; ++k) {
        levels.push_back(levels.back().scaled(PictureReader::halved(source, k),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return levels;
}

PictureTileFile::Made PictureTileFile::make(const std::vector<QImage>& levels) {
    Made made;
    const int count = int(levels.size()) - 1;
    if (count < 1) {
        made.error = QStringLiteral("the picture is held whole");
        return made;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        made.error = QStringLiteral("there is no cache folder to keep them in");
        return made;
    }
    // The first offset past the last level written is the size of the whole file.
    const qint64 needed = offsetIn(levels.front().size(), count, 0, 0);
    const QStorageInfo storage(folder);
    // Room left over for everything else on that disk.
    if (storage.bytesAvailable() < needed + (qint64(256) << 20)) {
        made.error = QStringLiteral("they need %1 MiB in %2, which has %3 MiB free")
                         .arg(needed >> 20)
                         .arg(folder)
                         .arg(storage.bytesAvailable() >> 20);
        return made;
    }
    // mkostemp writes the name it chose over the X's, so the bytes must be writable and are what
    // unlink needs.
    QByteArray name = FileName::encode(folder + QStringLiteral("/tiles-XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        made.error = systemError();
        return made;
    }
    ::unlink(name.constData());  // nameless from now on
    // From here each return closes the descriptor through this pointer, which also frees the disk
    // space of a file half written. The constructor is private, so make_shared could not call it.
    const std::shared_ptr<PictureTileFile> file(
        new PictureTileFile(fd, levels.front().size(), count));
    QImage tile(kTile, kTile, QImage::Format_RGB32);
    for (int k = 0; k < count; ++k) {
        const QImage& level = levels[std::size_t(k)];
        for (int row = 0; row < tilesAcross(level.height()); ++row) {
            for (int column = 0; column < tilesAcross(level.width()); ++column) {
                // The one tile is used again for each piece: this clears the last one's pixels
                // where an edge tile is not filled.
                tile.fill(Qt::black);
                QPainter paint(&tile);
                paint.setCompositionMode(QPainter::CompositionMode_Source);
                paint.drawImage(QPoint(), level, QRect(column * kTile, row * kTile, kTile, kTile));
                // Painting must be over before the tile's bytes are written out.
                paint.end();
                if (!writeAt(fd, tile.constBits(), kTileBytes,
                             offsetIn(file->m_source, k, column, row))) {
                    made.error = systemError();
                    return made;
                }
            }
        }
    }
    // Set only when each tile is written, so a caller never gets a partial file.
    made.file = file;
    return made;
}

PictureReader::Picture PictureTileFile::readPart(QRect clip, QSize size) const {
    PictureReader::Picture out;
    out.source = m_source;
    clip = clip.intersected(QRect({}, m_source));
    if (clip.isEmpty() || size.isEmpty()) {
        out.error = QStringLiteral("the part asked for lies outside the picture");
        return out;
    }
    // The finest level with no more pixels than asked for.
    int level = 0;
    // Stops at the coarsest level in the file that still gives about the width asked for. A clip
    // 2000 wide asked for at 500 reaches level 2, as 4 times 500 is within 2000, if the file has
    // that level; the small factor forgives rounding.
    while (level + 1 < m_levels &&
           std::ldexp(1.0, level + 1) * size.width() <= clip.width() * 1.0001) {
        ++level;
    }
    const double scale = std::ldexp(1.0, -level);
    const QSize at = PictureReader::halved(m_source, level);
    // Rounded outwards to whole pixels of the level. QRect's right and bottom are the last pixel
    // inside, hence the 1 added and taken off: a clip from 3 to 10 becomes 1 to 5 at level 1.
    const QRect part =
        QRect(QPoint(int(std::floor(clip.left() * scale)), int(std::floor(clip.top() * scale))),
              QPoint(int(std::ceil((clip.right() + 1) * scale)) - 1,
                     int(std::ceil((clip.bottom() + 1) * scale)) - 1))
            .intersected(QRect({}, at));
    QImage image(part.size(), QImage::Format_RGB32);
    QImage tile(kTile, kTile, QImage::Format_RGB32);
    QPainter paint(&image);
    paint.setCompositionMode(QPainter::CompositionMode_Source);
    for (int row = part.top() / kTile; row <= part.bottom() / kTile; ++row) {
        for (int column = part.left() / kTile; column <= part.right() / kTile; ++column) {
            if (!readAt(m_fd, tile.bits(), kTileBytes, offsetIn(m_source, level, column, row))) {
                out.error = systemError();
                return out;
            }
            // May start left of or above the image, which cuts it: with tiles of 512 and a part
            // from 600, column 1 is drawn at -88.
            paint.drawImage(QPoint(column * kTile, row * kTile) - part.topLeft(), tile);
        }
    }
    // The painter must let go of the image before it is moved out.
    paint.end();
    out.image = image.size() == size
                    ? std::move(image)
                    : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out;
}
