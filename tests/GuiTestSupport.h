#pragma once

#include <functional>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include "TestSupport.h"
#include "TestWorkbench.h"
#include "dialogs/FileDialog.h"
#include "editor/Form1.h"
#include "frontline/Module1.h"
#include "preview/Form2.h"
#include "session/Session.h"
#include "ui/ErrorBox.h"

// A window's place in failure messages: "x,y WxH".
inline void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

// Finds a control by its object name; fails the test when it is missing.
template <class T>
T* control(const QObject* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
    return found;
}

// A window of the program by its name ("Form2", "dialog", "Dialog1"), or null while it does not
// exist: found as a user's tools find it, among the application's windows.
template <class T>
T* existingWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(name)) {
            if (auto* window = qobject_cast<T*>(w)) {
                return window;
            }
        }
    }
    return nullptr;
}
inline Form2* existingForm2() {
    return existingWindow<Form2>("Form2");
}
inline FileDialog* existingDialog() {
    return existingWindow<FileDialog>("dialog");
}
inline FileDialog* existingDialog1() {
    return existingWindow<FileDialog>("Dialog1");
}

// Processes events until the condition holds (true) or the time is up (false): generous, since
// it returns as soon as the condition holds and a loaded machine may be slow. Qt Test's QTRY_
// macros report to Qt Test, not to GoogleTest, so they are not used here.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Activates a window and waits until it really is the active one. QTest::qWaitForWindowActive
// also accepts a dialog whose owner is active, before the dialog has the keyboard.
inline bool makeActive(QWidget* window) {
    window->activateWindow();
    return waitUntil([window] { return QApplication::activeWindow() == window; });
}

// Why a message box does not show its whole text to the user, or nothing when it does: the
// label's text, laid out at the label's width as the label wraps it, must fit the label in both
// directions, the label must lie inside the box, and the box on the screen.
inline QString whyTextIsCut(const QMessageBox* box) {
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) {
        return QStringLiteral("the box has no text label");
    }
    const QRect room = label->contentsRect();
    if (label->wordWrap() && label->heightForWidth(label->width()) > label->height()) {
        return QStringLiteral("the label needs %1 pixels of height at its width, and has %2")
            .arg(label->heightForWidth(label->width()))
            .arg(label->height());
    }
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        height += line.height();
        if (line.naturalTextWidth() > room.width() + 0.5) {
            return QStringLiteral("a line of %1 pixels in a label of %2: \"%3\"")
                .arg(line.naturalTextWidth())
                .arg(room.width())
                .arg(label->text().mid(line.textStart(), line.textLength()));
        }
    }
    layout.endLayout();
    if (height > room.height() + 0.5) {
        return QStringLiteral("the lines need %1 pixels of height, the label has %2")
            .arg(height)
            .arg(room.height());
    }
    if (!box->rect().contains(label->geometry())) {
        return QStringLiteral("the label reaches outside the box");
    }
    const QRect screen = box->screen()->availableGeometry();
    if (!screen.contains(box->frameGeometry())) {
        return QStringLiteral("the box reaches outside the screen");
    }
    return {};
}

// The program's questions, which an UnsavedWorkAnswer answers: unsaved work, a file changed on
// disk, a reload that would lose the changes, another file that a save would replace, a world
// file to write.
inline bool isQuestion(const QMessageBox* box) {
    const QString name = box->objectName();
    return name == QLatin1String("unsavedWork") || name == QLatin1String("changedOnDisk") ||
           name == QLatin1String("reloadLoses") || name == QLatin1String("replaceFile") ||
           name == QLatin1String("writeWorldFile") || name == QLatin1String("conflictsLeft") ||
           name == QLatin1String("fileGone");
}

// Watches for modal message boxes while it lives, records each one and dismisses it with OK.
class MessageBoxCatcher {
  public:
    // How many catchers live now: a box that appears while none does was not expected.
    static inline int alive = 0;
    // How many UnsavedWorkAnswers live now: they, not a catcher, answer the question.
    static inline int answering = 0;

    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
        int width;
        QString cut;  // why the text is not shown whole; empty when it is
    };

    MessageBoxCatcher() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last || (answering > 0 && isQuestion(box))) {
                return;
            }
            m_last = box;
            // The text as the user reads it; every box must show it whole.
            const QString text = ErrorBox::removeBreaks(box->text());
            seen.push_back({box->windowTitle(), text, box->icon(),
                            static_cast<int>(box->buttons().size()), box->width(),
                            whyTextIsCut(box)});
            EXPECT_EQ(seen.back().cut, QString()) << "in the box \"" << text.toStdString() << '"';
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

// Answers the question before unsaved work is lost (Exit, Open, the editor's close box) while
// it lives, with the button named ("save", "discard" or "cancel") or the Escape or Enter key
// ("escape", "enter"), and records each question.
// Any other box is unexpected: it fails the test and is dismissed.
class UnsavedWorkAnswer {
  public:
    explicit UnsavedWorkAnswer(const char* button, const char* box = "unsavedWork")
        : m_button(QString::fromLatin1(button)), m_box(QString::fromLatin1(box)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last) {
                return;
            }
            m_last = box;
            if (box->objectName() != m_box) {
                return;  // a catcher's, or one the test's watcher calls unexpected
            }
            asked.push_back(box->text() + QLatin1Char(' ') + box->informativeText());
            names.push_back(box->accessibleName());
            defaults.push_back(box->defaultButton() ? box->defaultButton()->objectName()
                                                    : QString());
            if (m_button == QLatin1String("escape") || m_button == QLatin1String("enter")) {
                QTest::keyClick(
                    box, m_button == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Escape);
                return;
            }
            auto* button = box->findChild<QPushButton*>(m_button);
            ASSERT_NE(button, nullptr) << m_button.toStdString();
            button->click();
        });
        m_timer.start(5);
        ++MessageBoxCatcher::answering;
    }
    ~UnsavedWorkAnswer() { --MessageBoxCatcher::answering; }
    UnsavedWorkAnswer(const UnsavedWorkAnswer&) = delete;
    UnsavedWorkAnswer& operator=(const UnsavedWorkAnswer&) = delete;

    std::vector<QString> asked;
    std::vector<QString> names;     // what a screen reader says of each
    std::vector<QString> defaults;  // the button Enter presses in each

  private:
    QString m_button;
    QString m_box;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

// Each test starts a fresh program, its editor shown and active, and ends it again.
class EditorTest : public ::testing::Test {
  protected:
    Form1* form = nullptr;

    void SetUp() override {
        // A message box that no test is waiting for would block the test until ctest kills it;
        // fail the test at once instead, say what the box said, and dismiss it.
        QObject::connect(&m_unexpectedBoxes, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            const bool answered = MessageBoxCatcher::answering > 0 && box && isQuestion(box);
            if (!box || answered || MessageBoxCatcher::alive > 0) {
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
    static Module1& module() { return Windows::session().module(); }
    static Session& session() { return Windows::session(); }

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
