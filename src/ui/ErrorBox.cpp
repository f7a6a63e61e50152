#include "ui/ErrorBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

namespace ErrorBox {

namespace {

// Room beside the title for the window manager's icon and buttons.
constexpr int kTitleBarExtra = 150;
constexpr int kMinimumTextWidth = 200;

}  // namespace

void show(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    const QString title = QStringLiteral("Error");
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // The box sizes itself to its text; a short text gives a box narrower than its title.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setMinimumWidth(std::max(
            kMinimumTextWidth, box.fontMetrics().horizontalAdvance(title) + kTitleBarExtra));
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
