// The start-up floors: a Qt Widgets program that shows one window and ends once that window has
// been painted, as `korvane --quit-after-paint` does with the editor. The window holds a label;
// with --children FILE it holds the children that FILE lists instead, one a line:
//   kind<TAB>left top width height<TAB>font<TAB>text
// (the editor's own, written by the benchmark), so that the floor draws what the editor draws.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

void addChildren(QWidget& window, const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QStringList rows = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    window.resize(rows.first().section(u'\t', 1, 1).section(u' ', 2, 2).toInt(),
                  rows.first().section(u'\t', 1, 1).section(u' ', 3, 3).toInt());
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList f = rows[i].split(u'\t');
        const QStringList g = f.value(1).split(u' ');
        QWidget* w = nullptr;
        const QString& kind = f.value(0);
        const QString text = f.value(3);
        if (kind == u"label") {
            w = new QLabel(text, &window);
        } else if (kind == u"check") {
            w = new QCheckBox(text, &window);
        } else if (kind == u"button") {
            w = new QPushButton(text, &window);
        } else if (kind == u"combo") {
            w = new QComboBox(&window);
        } else {
            w = new QLineEdit(&window);
        }
        w->setGeometry(g.value(0).toInt(), g.value(1).toInt(), g.value(2).toInt(),
                       g.value(3).toInt());
        QFont font;
        font.fromString(f.value(2));
        w->setFont(font);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    if (argc > 2 && QByteArray(argv[1]) == "--children") {
        addChildren(window, QString::fromLocal8Bit(argv[2]));
    } else {
        new QLabel(QStringLiteral("Korvane"), &window);
    }
    QuitOnPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
