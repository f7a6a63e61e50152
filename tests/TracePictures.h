#pragma once
// Pictures of the map with a front on them whose place is known: two countries with the wave
// between them, or the wave drawn as a line, spoilt as a scan or a printed map is.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

// A front across the map, in grid units: a long wave with a shorter one on it.
inline QPointF waveAt(double x) {
    constexpr double pi = std::numbers::pi;
    return {x, 160 + 60 * std::sin(2 * pi * 1.5 * x / 640) + 18 * std::sin(2 * pi * 5 * x / 640)};
}

inline std::vector<QPointF> wave(double from, double to) {
    std::vector<QPointF> front;
    for (int i = 0; i <= 2000; ++i) {
        front.push_back(waveAt(from + (to - from) * i / 2000));
    }
    return front;
}

inline QPainterPath pathOf(const std::vector<QPointF>& points) {
    QPainterPath path(points.front());
    for (const QPointF& p : points) {
        path.lineTo(p);
    }
    return path;
}

inline const QColor kNorth(230, 200, 150);
inline const QColor kSouth(170, 200, 140);
inline const QColor kPaper(240, 235, 220);
inline const QColor kInk(150, 20, 20);

// What each picture may have drawn over it, in grid units.
enum Extra : unsigned { kNone = 0, kNoise = 1, kJpeg = 2, kRiver = 4, kLabel = 8, kCrossing = 16 };

// A picture of `size` pixels lying at `place`, painted in grid units, then spoilt as asked.
inline QImage paint(QSize size, const QTransform& toGrid, unsigned extras,
                    const std::function<void(QPainter&)>& draw) {
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(toGrid.inverted());
        draw(painter);
        if (extras & kRiver) {
            painter.setPen(QPen(QColor(60, 90, 200), 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawPath(pathOf({{300, 20}, {310, 120}, {296, 200}, {305, 300}}));
        }
        if (extras & kCrossing) {
            painter.setPen(QPen(kInk, 2.5));
            painter.drawLine(QPointF(200, 60), QPointF(260, 280));
            painter.drawLine(QPointF(420, 280), QPointF(480, 40));
        }
        if (extras & kLabel) {
            QFont font;
            font.setPixelSize(14);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(440, waveAt(480).y() + 5), QStringLiteral("VII ARMY"));
        }
    }
    if (extras & kNoise) {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const auto spoil = [&](int c) { return std::clamp(c + noise(random), 0, 255); };
                row[x] = qRgb(spoil(qRed(row[x])), spoil(qGreen(row[x])), spoil(qBlue(row[x])));
            }
        }
    }
    if (extras & kJpeg) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 60);
        image = QImage::fromData(bytes, "JPEG");
    }
    return image;
}

// Two countries, the south below the wave.
inline QImage regions(QSize size, const QTransform& toGrid, unsigned extras) {
    return paint(size, toGrid, extras, [](QPainter& painter) {
        painter.fillRect(QRectF(-100, -100, 840, 520), kNorth);
        std::vector<QPointF> south = wave(-100, 740);
        south.insert(south.end(), {{740, 420}, {-100, 420}});
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSouth);
        painter.drawPath(pathOf(south));
    });
}

// The wave drawn as a line on paper, solid or dashed.
inline QImage stroke(QSize size, const QTransform& toGrid, unsigned extras, Qt::PenStyle style) {
    return paint(size, toGrid, extras, [style](QPainter& painter) {
        painter.fillRect(QRectF(-100, -100, 840, 520), kPaper);
        painter.setPen(QPen(kInk, 2.5, style, Qt::FlatCap));
        painter.drawPath(pathOf(wave(40, 600)));
    });
}
