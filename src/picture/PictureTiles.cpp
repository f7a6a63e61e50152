/*
 * Holds the tiles of a picture that were drawn last, within a budget, and reads missing ones on
 * the picture threads. want notes what is in view, fits the room to it and gives each run of
 * missing tiles to read. The worker sends its result back as a queued call to took, on this
 * object's own thread, which files the tiles and emits arrived or failed. Workers leave the sets
 * of tiles alone; what they share with this object is m_alive and m_drawnLevel.
 */
#include "picture/PictureTiles.h"
#include "picture/PictureThreads.h"

#include <algorithm>
#include <cmath>

#include <QPointer>

namespace {

// Level from bit 48, row from bit 24, column below: no two keys collide while row and column stay
// from 0 to below 2^24.
quint64 idOf(const PictureTiles::Key& key) {
    return quint64(quint32(key.level)) << 48 | quint64(quint32(key.row)) << 24 |
           quint64(quint32(key.column));
}

}  // namespace

PictureTiles::PictureTiles(QString path, QSize source, qint64 budget, PartReader reader,
                           QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_source(source), m_reader(std::move(reader)) {
    setBudget(budget);
}

void PictureTiles::setBudget(qint64 bytes) {
    m_budget = bytes;
    // Costs are in KiB, here and in took. The room is never less than the tiles in view need, or
    // they would put each other out; m_budget keeps the figure asked for, so the room shrinks
    // again with the view.
    m_held.setMaxCost(int(std::clamp<qint64>(std::max(m_budget, m_inView) / 1024, 1, INT_MAX)));
}

PictureTiles::~PictureTiles() {
    // Reads still waiting for a thread see this and return without reading.
    m_alive->store(false);
}

// The coarsest level that still has a pixel for each device pixel: at 5 source pixels a device
// pixel it is 2, since 4 fits and 8 does not. Below 2 it is 0.
int PictureTiles::levelFor(double sourcePerDevice) {
    int level = 0;
    while (level < 16 && std::ldexp(1.0, level + 1) <= sourcePerDevice) {
        ++level;
    }
    return level;
}

// In the picture's own pixels, cut at its edges: a tile's side doubles with each level.
QRect PictureTiles::sourceRect(const Key& key) const {
    const int side = kTile << key.level;
    return QRect(key.column * side, key.row * side, side, side).intersected(QRect({}, m_source));
}

std::vector<PictureTiles::Key> PictureTiles::over(const QRectF& area, int level) const {
    const QRectF inside = area.intersected(QRectF(QPointF(), QSizeF(m_source)));
    std::vector<Key> keys;
    if (inside.isEmpty()) {
        return keys;
    }
    const double side = double(kTile << level);
    const int left = int(std::floor(inside.left() / side));
    // An area ending exactly on a tile's edge does not take in the next tile.
    const int right = int(std::ceil(inside.right() / side)) - 1;
    const int top = int(std::floor(inside.top() / side));
    const int bottom = int(std::ceil(inside.bottom() / side)) - 1;
    // Row by row and left to right, the order in which want finds its runs.
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            keys.push_back({level, column, row});
        }
    }
    return keys;
}

QImage PictureTiles::tile(const Key& key) {
    const QImage* held = m_held.object(idOf(key));
    return held ? *held : QImage();
}

void PictureTiles::want(const std::vector<Key>& keys, int level) {
    // Stored before any new read, so that waiting reads of another level give up their turn.
    m_drawnLevel->store(level);
    // Those in view the most recently drawn, before the room is fitted to them.
    m_viewing.clear();
    for (const Key& key : keys) {
        // Called only because looking a tile up marks it as used last; setBudget below may then
        // put out others first.
        m_held.object(idOf(key));
        m_viewing.insert(idOf(key));
    }
    m_inView = qint64(keys.size()) * kTile * kTile * 4;
    setBudget(m_budget);
    // The missing tiles of each row, as runs of neighbours, each run read as one part.
    std::size_t i = 0;
    while (i < keys.size()) {
        const Key& first = keys[i];
        const auto asked = [this](const Key& key) {
            const quint64 id = idOf(key);
            // A tile that failed once is not asked for again.
            return m_held.contains(id) || m_reading.contains(id) || m_failed.contains(id);
        };
        if (asked(first)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // With columns 3, 4 and 6 missing in a row, 3 and 4 are one read and 6 another.
        while (j < keys.size() && keys[j].level == first.level && keys[j].row == first.row &&
               keys[j].column == keys[j - 1].column + 1 && !asked(keys[j])) {
            ++j;
        }
        for (std::size_t k = i; k < j; ++k) {
            // Marked at once, so that the next want does not ask for them a second time.
            m_reading.insert(idOf(keys[k]));
        }
        read(first.level, first.row, first.column, keys[j - 1].column);
        i = j;
    }
}

void PictureTiles::read(int level, int row, int fromColumn, int toColumn) {
    const QRect part =
        sourceRect({level, fromColumn, row}).united(sourceRect({level, toColumn, row}));
    const QSize scaled = PictureReader::halved(part.size(), level);
    // The job works from copies, as this object may be gone before it runs.
    pictureThreads().start([path = m_path, reader = m_reader, part, scaled, level, row, fromColumn,
                            toColumn, alive = m_alive, drawn = m_drawnLevel,
                            guard = QPointer<PictureTiles>(this)] {
        if (!alive->load()) {
            return;
        }
        if (drawn->load() != level) {
            // Zoomed on before this part's turn came: the tiles drawn now come sooner.
            if (!guard) {
                return;
            }
            // No image and no error: took only unmarks the tiles, so that a later want can ask for
            // them again.
            QMetaObject::invokeMethod(
                guard,
                [guard, level, row, fromColumn, toColumn] {
                    if (guard) {
                        guard->took(level, row, fromColumn, toColumn, QImage(), QString());
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        const PictureReader::Picture read = reader(path, part, scaled);
        const QImage image = read.image;
        const QString error = read.error;
        if (!alive->load() || !guard) {
            return;
        }
        QMetaObject::invokeMethod(
            guard,
            [guard, level, row, fromColumn, toColumn, image, error] {
                if (guard) {
                    guard->took(level, row, fromColumn, toColumn, image, error);
                }
            },
            Qt::QueuedConnection);
    });
}

void PictureTiles::took(int level, int row, int fromColumn, int toColumn, const QImage& part,
                        const QString& error) {
    for (int c = fromColumn; c <= toColumn; ++c) {
        // Unmarked whatever the outcome, or want would pass over them for good.
        m_reading.remove(idOf({level, c, row}));
    }
    if (part.isNull()) {
        if (!error.isEmpty()) {
            for (int c = fromColumn; c <= toColumn; ++c) {
                m_failed.insert(idOf({level, c, row}));
            }
            emit failed(error);
        }
        return;
    }
    for (int c = fromColumn; c <= toColumn; ++c) {
        // Tiles are cut from the part side by side. At the picture's edge the last is narrower: of
        // a part 750 wide with tiles of 512, it gets 238.
        const QRect at((c - fromColumn) * kTile, 0, kTile, part.height());
        const quint64 id = idOf({level, c, row});
        QImage tile = part.copy(at.intersected(part.rect()));
        const int cost = int(std::max<qsizetype>(tile.sizeInBytes() / 1024, 1));
        // A tile of a part asked for before the view moved on is kept only where there is room:
        // it would put out a tile in view.
        if (!m_viewing.contains(id) && m_held.totalCost() + cost > m_held.maxCost()) {
            continue;
        }
        // The cache owns the image from here, and deletes it when it is put out.
        m_held.insert(id, new QImage(std::move(tile)), cost);
    }
    emit arrived();
}
