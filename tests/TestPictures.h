#pragma once

#include <cstring>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QtGlobal>

// `image` in the bytes of `format` (empty when it cannot be written so).
inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A JPEG of `size` pixels, its left half dark and its right half light: small in bytes however
// large it is, and its halves tell where it was placed and whether it was read whole.
inline QByteArray halvesJpeg(QSize size) {
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        std::memset(row, 30, std::size_t(size.width() / 2));
        std::memset(row + size.width() / 2, 230, std::size_t(size.width() - size.width() / 2));
    }
    return encoded(image, "JPEG", 50);
}

// A JPEG's bytes with an EXIF orientation put in after its start: 6 says it is shown turned a
// quarter clockwise from how it is stored, as a camera held upright writes it.
inline QByteArray withOrientation(const QByteArray& jpeg, char orientation) {
    // APP1: "Exif", a big-endian TIFF header, one entry (0x0112, a short), no next entry.
    const char app1[] = {'\xFF', '\xE1', 0, 34, 'E', 'x',         'i', 'f', 0, 0,    'M', 'M',
                         0,      42,     0, 0,  0,   8,           0,   1,   1, 0x12, 0,   3,
                         0,      0,      0, 1,  0,   orientation, 0,   0,   0, 0,    0,   0};
    return jpeg.left(2) + QByteArray(app1, sizeof app1) + jpeg.mid(2);
}

inline bool isDark(QRgb c) {
    return qGray(c) < 80;
}

inline bool isLight(QRgb c) {
    return qGray(c) > 180;
}

// Qt's warnings while it lives, kept instead of printed.
class QtWarnings {
  public:
    QtWarnings() : m_before(qInstallMessageHandler(&QtWarnings::keep)) { s_seen.clear(); }
    ~QtWarnings() { qInstallMessageHandler(m_before); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    static const QStringList& seen() { return s_seen; }

  private:
    static void keep(QtMsgType type, const QMessageLogContext& /*context*/, const QString& text) {
        // The offscreen platform's own notes on what it cannot do are no warning of ours.
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !text.startsWith(QLatin1String("This plugin does not support"))) {
            s_seen << text;
        }
    }
    QtMessageHandler m_before;
    static inline QStringList s_seen;
};
