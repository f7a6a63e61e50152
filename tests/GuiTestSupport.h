#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Finds a control by its object name; fails the test when it is missing.
template <class T>
T* control(const QObject* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
    return found;
}

// Processes events until the condition holds (true) or a second has passed (false). Qt Test's
// QTRY_ macros report to Qt Test, not to GoogleTest, so they are not used here.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 1000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Watches for modal message boxes while it lives, records each one and dismisses it with OK.
class MessageBoxCatcher {
  public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
    };

    MessageBoxCatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last) {
                return;
            }
            m_last = box;
            seen.push_back({box->windowTitle(), box->text(), box->icon(),
                            static_cast<int>(box->buttons().size())});
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->reject();
            }
        });
        m_timer.start(5);
    }

    std::vector<Seen> seen;

  private:
    QTimer m_timer;
    QPointer<QMessageBox> m_last;  // a box destroyed makes room for the next, even at its address
};

// Lets GoogleTest print texts in its failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
