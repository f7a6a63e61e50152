#pragma once

#include <QSize>
#include <QString>

// A JPEG larger than any picture Qt could encode in memory (40000 x 20000 pixels would take
// 3.2 GB as an image), written a row at a time: blocks of colour that tell a place, with a
// checker of 8 pixels over them, detail that only the picture's own pixels show. Whether it
// was written.
bool writeLargeJpeg(const QString& path, QSize size);
