#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "picture/PictureReader.h"

// The detail of a picture whose format cannot read a part of itself without decoding all of it
// (PNG, BMP, ...): decoded once, halved level by level, and cut into tiles of 512 pixels
// kept in a file of the user's cache folder. The file has no name from the moment it is made,
// so that nothing is left of it when it is closed, or when the program ends however it ends;
// it is on disk, where the system's temporary folder may be memory. A part is then read from it
// as a JPEG reads one from itself, from any thread.
class PictureTileFile {
  public:
    // The picture's own pixels, `whole`, then each level half the one before, rounded up, as
    // PictureReader::readSize halves: `count` halvings, the last the size it is held at.
    static std::vector<QImage> halvings(QImage whole, int count);
    struct Made {
        std::shared_ptr<const PictureTileFile> file;  // null when it could not be made
        QString error;                                // why not
    };
    // The tiles of each of `levels` but the last, which is held whole.
    static Made make(const std::vector<QImage>& levels);
    ~PictureTileFile();
    PictureTileFile(const PictureTileFile&) = delete;
    PictureTileFile& operator=(const PictureTileFile&) = delete;

    // The part `clip` of the picture (its own pixels) at `size`, from the tiles of the level
    // whose pixels match `size` best; a null picture and why when the file cannot be read.
    PictureReader::Picture readPart(QRect clip, QSize size) const;

  private:
    PictureTileFile(int fd, QSize source, int levels);
    // Where a tile lies in the file of a picture of `source` pixels: the levels one after the
    // other, each row by row; the file's size at the level past the last.
    static qint64 offsetIn(QSize source, int level, int column, int row);

    int m_fd = -1;
    QSize m_source;
    int m_levels = 0;
};
