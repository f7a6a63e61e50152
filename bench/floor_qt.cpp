// The floors of the frntline commands: a program linking the same Qt libraries that exits at
// once. With --save FILE it also saves 12000 bytes as build must; with --picture FILE it starts
// Qt Gui, draws as many segments, points and labels into an image of the render's size as the
// file has, and saves it as PNG, as render must. A save here is the physical limit in plain POSIX:
// a temporary file, write, fdatasync, rename, fsync of the folder.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

bool save(const std::string& target, const char* bytes, size_t size) {
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    const bool ok = ::write(fd, bytes, size) == ssize_t(size) && ::fdatasync(fd) == 0;
    ::close(fd);
    ::rename(temporary.c_str(), target.c_str());
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--picture") == 0) {
        // The segments, points and labels of the benchmark's file: 20 lines of 29 points at
        // x = 10 + 20 k + line, y = 10 + (37 k + 11 line) mod 300, every other one visible (so
        // that every segment has a visible end and is solid).
        const int lines = argc > 3 ? std::atoi(argv[3]) : 1;
        const int points = argc > 4 ? std::atoi(argv[4]) : 1;
        QGuiApplication app(argc, argv);
        QImage image(680, 360, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(QRect(20, 20, 640, 320), QColor(192, 192, 192));
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        const auto at = [](int line, int k) {
            return QPoint(20 + 10 + k * 20 + line, 20 + 10 + (k * 37 + line * 11) % 300);
        };
        for (int line = 0; line < lines; ++line) {
            const QColor colour(128, 128, line * 10 % 256);
            painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
            for (int k = 1; k < points; ++k) {
                painter.drawLine(at(line, k - 1), at(line, k));
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            for (int k = 0; k < points; ++k) {
                painter.drawEllipse(QPointF(at(line, k)), 2.5, 2.5);
            }
            painter.setPen(colour);
            painter.drawText(at(line, 0) + QPoint(4, -4), QString::number(line + 1));
        }
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return save(argv[2], png.constData(), size_t(png.size())) ? 0 : 1;
    }
    if (argc > 2 && std::strcmp(argv[1], "--save") == 0) {
        static char bytes[12000];
        return save(argv[2], bytes, sizeof bytes) ? 0 : 1;
    }
    return QImage().isNull() ? 0 : 1;  // uses Qt Gui, so that the same libraries are loaded
}
