#include "picture/PictureReader.h"

#include <cmath>
#include <mutex>

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>

namespace PictureReader {

namespace {

// Qt's allocation limit is one for the whole program: one read at a time raises and restores it.
std::mutex g_limit;

Picture read(QImageReader& reader, QSize largest) {
    reader.setAutoTransform(true);
    Picture out;
    out.source = reader.size();
    if (!out.source.isValid()) {
        out.error = reader.errorString();
        return out;
    }
    const QSize size = readSize(out.source, largest);
    if (size != out.source) {
        reader.setScaledSize(size);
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
        out.error = reader.errorString();
    }
    return out;
}

}  // namespace

QSize readSize(QSize source, QSize largest) {
    QSize size = source;
    for (int half = 2; size.width() > largest.width() || size.height() > largest.height();
         half *= 2) {
        size = QSize(int(std::ceil(double(source.width()) / half)),
                     int(std::ceil(double(source.height()) / half)));
    }
    return size;
}

Picture readFile(const QString& path, QSize largest) {
    QImageReader reader(path);
    return read(reader, largest);
}

Picture readBytes(const QByteArray& bytes, QSize largest) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader, largest);
}

void quietQtWarnings() {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.warning=false"));
}

}  // namespace PictureReader
