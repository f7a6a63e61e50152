#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>

#include "frontline/WorldFile.h"

// Pictures of the map read at the size they are needed: one larger than `largest` is read at
// half, a quarter, ... of its size, the first that fits, so that a JPEG decodes at that size
// directly and its memory stays that of the picture read; Qt's allocation limit is raised for
// that read alone where a format must decode the whole picture first. Qt's own warnings about
// pictures never reach the terminal; a picture that cannot be read says why.
namespace PictureReader {

struct Picture {
    QImage image;   // null when it could not be read
    QSize source;   // the picture's own size as shown (its own turn applied), before any scaling
    QString error;  // why it could not be read
};

// The largest a picture of the map is kept: 12 pixels a grid unit over the map area.
const QSize kLargest(8192, 4096);

// The largest a picture is first shown at while it is read at its full size for the map.
const QSize kFirst(2048, 1024);

Picture readFile(const QString& path, QSize largest = kLargest);
// What one look at a picture's header tells: its own size, and whether it decodes a part of
// itself at a scale directly (a JPEG stored upright, with no turn of its own to apply), so that
// its detail can be read where it is shown, part by part.
struct Header {
    QSize source;  // invalid when it is no picture that can be read
    bool scaledParts = false;
};
Header headerOf(const QString& path);
// Whether a picture is shown first at kFirst, then read again at `largest`: a JPEG decodes at
// half, a quarter or an eighth of its size directly, many times sooner than whole, and its
// first size sooner where it decodes at a smaller fraction than the size it is held at. Other
// formats decode whole before any scaling, and are read once.
bool showsSoonerScaled(const Header& header, QSize largest = kLargest);
// The part `clip` of the picture (its own pixels) read at `size`, as 32-bit RGB; a null image
// and why when it cannot be. Only a regular file is read.
Picture readPart(const QString& path, QRect clip, QSize size);
Picture readBytes(const QByteArray& bytes, QSize largest = kLargest);
// The picture's own size, from its header, without decoding it; invalid when it is no picture
// that can be read. Only a regular file is looked into.
QSize sizeOf(const QString& path);

// Whether the file is a picture Qt reads, by its content; only a regular file is looked into,
// so that a FIFO cannot make the question wait.
bool isPicture(const QString& path);

// `size` halved `times` times, each rounded up: the levels of a picture's detail.
QSize halved(QSize size, int times);
// How many halvings make a picture of `source` pixels fit `largest`: none when it fits.
int halvingsFor(QSize source, QSize largest = kLargest);
// The size a picture of `source` pixels is read at: halved until it fits `largest`.
QSize readSize(QSize source, QSize largest = kLargest);

// Where the pixels of a picture read at `read` pixels lie in grid units (their corners), when
// its own `source` pixels lie at `place`: what the map's picture item, render and a trace take.
QTransform toGrid(const WorldFile::Place& place, QSize source, QSize read);

// Qt's warnings about pictures kept from the terminal, for the whole program; called once at
// start-up.
void quietQtWarnings();

}  // namespace PictureReader
