#include "ui/ErrorBox.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QSpacerItem>
#include <QTimer>

namespace ErrorBox {

namespace {

// Room beside the title for the window manager's icon and buttons.
constexpr int kTitleBarExtra = 150;
constexpr int kMinimumTextWidth = 200;
// Characters without a break that always fit on one line of the narrowest wrapped box.
constexpr int kLongestRun = 24;
constexpr QChar kBreak = QChar(0x200B);

// Where the text layout may break a line by itself.
bool breaksHere(QChar c) {
    return c.isSpace() || c == u'/' || c == u'-';
}

}  // namespace

QString breakable(const QString& text) {
    QString shown;
    shown.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar c : text) {
        if (breaksHere(c)) {
            run = 0;
        } else if (++run > kLongestRun) {
            shown += kBreak;
            run = 1;
        }
        shown += c;
    }
    return shown;
}

QString removeBreaks(QString shown) {
    return shown.remove(kBreak);
}

void show(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    const QString title = QStringLiteral("Error");
    QMessageBox box(icon, title, breakable(text), QMessageBox::Ok, parent);
    // A short text gives a box narrower than its title. The box is widened by an empty row of
    // the title's width, not by a minimum width of the label: the box wraps a long text only
    // while the label may be narrower than its text.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = std::max(kMinimumTextWidth,
                                   box.fontMetrics().horizontalAdvance(title) + kTitleBarExtra);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    QWidget* window = parent ? parent->window() : nullptr;
    box.exec();
    if (!window) {
        return;
    }
    // A box opened while the focus moved to a clicked button ran before the button saw the
    // press; the press reaches it only now, and its release went to the box. So the buttons
    // are released once the press has been delivered, on the next turn of the event loop.
    const auto release = [window] {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isDown()) {
                button->setDown(false);
            }
        }
    };
    release();
    QTimer::singleShot(0, window, release);
}

}  // namespace ErrorBox
