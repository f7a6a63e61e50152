#include "app/ErrorBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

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
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    box.exec();
    if (window) {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isDown()) {
                button->setDown(false);
            }
        }
    }
}

}  // namespace ErrorBox
