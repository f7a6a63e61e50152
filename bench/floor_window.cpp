// The start-up floor: a Qt Widgets program that shows one window with a label and ends once
// that window has been painted, as `korvane --quit-after-paint` does with the editor.
#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace {

class QuitOnPaint : public QObject {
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
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Korvane"));
    QuitOnPaint quit;
    label.installEventFilter(&quit);
    label.show();
    return app.exec();
}
