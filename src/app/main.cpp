#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QEvent>

#include "editor/Form1.h"
#include "ui/Windows.h"

namespace {

// For timing the start-up from outside (scripts/bench): ends the program once the editor has
// been painted for the first time.
class QuitOnFirstPaint : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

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
    QuitOnFirstPaint quit;
    if (argc > 1 && std::strcmp(argv[1], "--quit-after-paint") == 0) {
        Windows::Form1().installEventFilter(&quit);
    }
    Windows::Form1().show();
    return app.exec();
}
