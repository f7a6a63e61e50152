#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QEvent>
#include <QStringList>

#include "app/DisplayCheck.h"
#include "editor/Form1.h"
#include "map/MapWindow.h"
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
    // A desktop shows the windows under Korvane's entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));
    QuitOnFirstPaint quit;
    const bool quitAfterPaint = argc > 1 && std::strcmp(argv[1], "--quit-after-paint") == 0;
    Windows::Form1().show();
    // korvane --map [PICTURE]: the map window too, over the picture given.
    const QStringList args = QCoreApplication::arguments();
    const qsizetype map = args.indexOf(QStringLiteral("--map"));
    const QString picture = map > 0 && map + 1 < args.size() ? args[map + 1] : QString();
    MapWindow* shownMap = nullptr;
    if (map > 0) {
        Windows::showMap(picture);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            shownMap = shownMap ? shownMap : qobject_cast<MapWindow*>(window);
        }
    }
    if (quitAfterPaint && shownMap && !picture.isEmpty()) {
        // Measured from outside (peak memory with a picture): ends once the picture is drawn.
        QObject::connect(shownMap, &MapWindow::pictureShown, shownMap, [shownMap](bool ok) {
            shownMap->repaint();
            QCoreApplication::exit(ok ? 0 : 1);
        });
    } else if (quitAfterPaint) {
        (shownMap ? static_cast<QWidget*>(shownMap) : &Windows::Form1())->installEventFilter(&quit);
    }
    const int status = app.exec();
    // The windows and the history go while Qt is still there: the history's list in the map
    // window would otherwise be told of its end after the application's, with a warning.
    Windows::reset();
    return status;
}
