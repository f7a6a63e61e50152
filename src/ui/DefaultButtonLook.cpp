/*
 * Sets the default button once at construction, then again whenever the focus moves to a widget of
 * the window. Focus that goes to another window, or nowhere, leaves the look as it was.
 */
#include "ui/DefaultButtonLook.h"

#include <QApplication>
#include <QPushButton>

DefaultButtonLook::DefaultButtonLook(QWidget* window, QPushButton* fallback)
    : QObject(window), m_window(window), m_fallback(fallback) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == m_window) {
            follow();
        }
    });
    follow();
}

void DefaultButtonLook::follow() {
    auto* focused = qobject_cast<QPushButton*>(m_window->focusWidget());
    // With no push button focused and no fallback this is null, and the loop clears the default
    // from every button.
    QPushButton* pressed = focused ? focused : m_fallback;
    for (QPushButton* button : m_window->findChildren<QPushButton*>()) {
        if (button->isDefault() != (button == pressed)) {
            button->setDefault(button == pressed);
        }
    }
}
