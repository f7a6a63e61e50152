#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "editor/Form1.h"
#include "ui/Windows.h"

int main(int argc, char** argv) {
    // Without a display Qt would abort with a plugin error; say what is wrong instead.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "korvane: no display found (DISPLAY is not set); the editor needs "
                     "a graphical session.\n");
        return 1;
    }
    QApplication app(argc, argv);
    Windows::Form1().show();
    return app.exec();
}
