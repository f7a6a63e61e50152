#pragma once

#include <functional>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include "TestFiles.h"
#include "editor/Form1.h"
#include "frontline/Module1.h"
#include "ui/Windows.h"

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

// Activates a window and waits until it really is the active one. QTest::qWaitForWindowActive
// also accepts a dialog whose owner is active, before the dialog has the keyboard.
inline bool makeActive(QWidget* window) {
    window->activateWindow();
    return waitUntil([window] { return QApplication::activeWindow() == window; });
}

// Watches for modal message boxes while it lives, records each one and dismisses it with OK.
class MessageBoxCatcher {
  public:
    // How many catchers live now: a box that appears while none does was not expected.
    static inline int alive = 0;

    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
        int width;
    };

    MessageBoxCatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last) {
                return;
            }
            m_last = box;
            seen.push_back({box->windowTitle(), box->text(), box->icon(),
                            static_cast<int>(box->buttons().size()), box->width()});
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->reject();
            }
        });
        m_timer.start(5);
        ++alive;
    }
    ~MessageBoxCatcher() { --alive; }
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    std::vector<Seen> seen;

  private:
    QTimer m_timer;
    QPointer<QMessageBox> m_last;  // a box destroyed makes room for the next, even at its address
};

// Lets GoogleTest print texts in its failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Each test starts a fresh program, its editor shown and active, and ends it again.
class EditorTest : public ::testing::Test {
  protected:
    Form1* form = nullptr;

    void SetUp() override {
        // A message box that no test is waiting for would block the test until ctest kills it;
        // fail the test at once instead, say what the box said, and dismiss it.
        QObject::connect(&m_unexpectedBoxes, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || MessageBoxCatcher::alive > 0) {
                return;
            }
            ADD_FAILURE() << "unexpected message box \"" << box->windowTitle().toStdString()
                          << "\": " << box->text().toStdString();
            box->reject();
        });
        m_unexpectedBoxes.start(20);
        Windows::reset();
        form = &Windows::Form1();
        form->show();
        ASSERT_TRUE(makeActive(form));
    }
    void TearDown() override {
        m_unexpectedBoxes.stop();
        Windows::reset();
    }
    static Module1& module() { return Windows::module(); }

  private:
    QTimer m_unexpectedBoxes;
};

// The same, in a fresh temporary folder that is also the working directory, where the
// dialogs start.
class EditorInTempDir : public EditorTest {
  protected:
    QTemporaryDir temp;
    QString home;

    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        home = QDir(temp.path()).canonicalPath();
        m_previousWorkingDirectory = QDir::currentPath();
        QDir::setCurrent(home);
        EditorTest::SetUp();
    }
    void TearDown() override {
        EditorTest::TearDown();
        QDir::setCurrent(m_previousWorkingDirectory);
    }
    QString path(const QString& name) const { return home + "/" + name; }
    void write(const QString& name, const QByteArray& bytes) { writeFile(path(name), bytes); }
    QByteArray read(const QString& name) const { return readFile(path(name)); }

  private:
    QString m_previousWorkingDirectory;
};
