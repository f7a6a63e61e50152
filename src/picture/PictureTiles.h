#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QCache>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

#include "picture/PictureReader.h"

// The detail of a large picture where the map shows it, beyond the size the map holds it at: read
// as tiles of 512 pixels at the level whose pixels match the screen's (level 0 the picture's
// own pixels, level k a 2^k-th of them), on pool threads, the tiles asked for first read first.
// A JPEG reads a part of itself at a scale directly; the tiles of one row are read as one part,
// as what lies above a part costs the most of reading it. The tiles held stay within a budget
// of bytes, the least recently drawn dropped first.
class PictureTiles : public QObject {
    Q_OBJECT
  public:
    static constexpr int kTile = 512;  // a tile's side, in pixels of its level
    struct Key {
        int level = 0;
        int column = 0;
        int row = 0;
        bool operator==(const Key&) const = default;
    };

    // How a part is read (PictureReader::readPart), on a pool thread.
    using PartReader = std::function<PictureReader::Picture(const QString&, QRect, QSize)>;

    PictureTiles(QString path, QSize source, qint64 budget, PartReader reader,
                 QObject* parent = nullptr);
    ~PictureTiles() override;

    QSize source() const { return m_source; }
    // The level whose pixels lie nearest above `sourcePerDevice` picture pixels a screen pixel,
    // so that a tile is never drawn larger than it is.
    static int levelFor(double sourcePerDevice);
    // The tiles of `level` over `area` (picture pixels), row by row.
    std::vector<Key> over(const QRectF& area, int level) const;
    // The part of the picture a tile holds, in picture pixels.
    QRect sourceRect(const Key& key) const;
    // The tile when it is held, made the most recently drawn; null when it is not.
    QImage tile(const Key& key);
    // The tiles in view, at `level`, the one drawn now: those neither held nor being read are
    // read, in that order, and a part of another level not begun yet is no longer read. The
    // tiles in view are kept whatever the budget: fewer, and each that came would put out
    // another in view, to be read again, without end.
    void want(const std::vector<Key>& keys, int level);
    qint64 heldBytes() const { return m_held.totalCost() * qint64(1024); }
    qint64 budget() const { return m_budget; }
    // A new budget: the least recently drawn tiles go until the rest fit it.
    void setBudget(qint64 bytes);
    // Whether tiles asked for are still being read.
    // A tile that could not be read is not asked for again: the file is not what it was.
    bool reading() const { return !m_reading.isEmpty(); }

  signals:
    // Tiles came: what shows them is drawn again.
    void arrived();
    // A part of the picture could not be read; what is held already stays shown there, and
    // those tiles are not read again.
    void failed(const QString& why);

  private:
    void read(int level, int row, int fromColumn, int toColumn);
    void took(int level, int row, int fromColumn, int toColumn, const QImage& part,
              const QString& error);

    QString m_path;
    QSize m_source;
    PartReader m_reader;
    QCache<quint64, QImage> m_held;  // by key, each costing its KiB
    qint64 m_budget = 0;
    qint64 m_inView = 0;  // the most the tiles in view can take
    QSet<quint64> m_reading;
    QSet<quint64> m_failed;
    QSet<quint64> m_viewing;  // the tiles in view when last drawn
    // Cleared when this goes: a part still being read is then dropped.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<int>> m_drawnLevel = std::make_shared<std::atomic<int>>(0);
};
