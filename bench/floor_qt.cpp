// The floor of a frntline command: a program linking the same Qt libraries that exits at once;
// with --text it starts Qt Gui and draws one text into an image, as render must.
#include <cstring>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        QGuiApplication app(argc, argv);
        QImage image(680, 360, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.drawText(QPoint(20, 20), QStringLiteral("1"));
        return 0;
    }
    return QImage().isNull() ? 0 : 1;  // uses Qt Gui, so that the same libraries are loaded
}
