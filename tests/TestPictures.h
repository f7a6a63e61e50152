#pragma once

#include <cstring>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QtGlobal>

// A JPEG of `size` pixels, its left half dark and its right half light: small in bytes however
// large it is, and its halves tell where it was placed and whether it was read whole.
inline QByteArray halvesJpeg(QSize size) {
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        std::memset(row, 30, std::size_t(size.width() / 2));
        std::memset(row + size.width() / 2, 230, std::size_t(size.width() - size.width() / 2));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 50);
    return bytes;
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
