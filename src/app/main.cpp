#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QEvent>
#include <QStringList>

#include "app/DisplayCheck.h"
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
    // Without a display, or with a dead one, Qt would abort with a plugin error; say what is
    // wrong instead, in one line.
    if (const QString problem = DisplayCheck::problem(); !problem.isEmpty()) {
        std::fprintf(stderr, "korvane: %s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    QuitOnFirstPaint quit;
    if (argc > 1 && std::strcmp(argv[1], "--quit-after-paint") == 0) {
        Windows::Form1().installEventFilter(&quit);
    }
    Windows::Form1().show();
    // korvane --map [PICTURE]: the map window too, over the picture given.
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype map = args.indexOf(QStringLiteral("--map")); map > 0) {
        Windows::showMap(map + 1 < args.size() ? args[map + 1] : QString());
    }
    return app.exec();
}
