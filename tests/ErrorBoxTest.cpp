// Every message the program can show, shown as the user sees it: the whole text, wrapped, in a
// box that fits on the screen, whatever the platform and its scale. The catcher fails a test on
// any box whose label cannot hold its text.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "GuiTestSupport.h"
#include "dialogs/FileDialog.h"
#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/Module1.h"
#include "frontline/SafeSave.h"

namespace {

// A folder as deep and as long-named as users make them, and a name of the longest kind.
const QString kDeep = QStringLiteral(
    "Scenarios for the summer campaign/Normandy_front_lines_after_the_landings_final/v2");
const QString kLongName = QString(251, u'n') + QStringLiteral(".DAT");

// The message of a load that may not read its file. Root reads every file, so as root the
// load runs in a child process as a user without rights to it.
QString unreadableMessage(const QString& file) {
    writeFile(file, QByteArray(12000, '\0'));
    ::chmod(QFile::encodeName(file).constData(), 0600);
    const auto message = [&] {
        const Result<FrontLineTable> loaded = FrontLineFile::load(file);
        return loaded ? QString() : loaded.error() + QStringLiteral(" Nothing was loaded.");
    };
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(file).constData(), 0);
        return message();
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setresgid(4242, 4242, 4242) == 0 && ::setresuid(4242, 4242, 4242) == 0) {
            const QByteArray text = message().toUtf8();
            ::write(pipeFds[1], text.constData(), size_t(text.size()));
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, n);
    }
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(text);
}

class MessagesShownWhole : public EditorInTempDir {
  protected:
    QString deep() const { return path(kDeep); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EditorInTempDir::SetUp());
        ASSERT_TRUE(QDir(home).mkpath(kDeep));
    }

    // The texts of the core: loads that fail, each step of a save that can fail, commits and
    // points that the file cannot hold.
    QStringList coreMessages() const {
        QStringList texts;
        writeFile(deep() + "/short.DAT", QByteArray(100, '\0'));
        QDir(deep()).mkdir("folder.DAT");
        ::mkfifo(QFile::encodeName(deep() + "/pipe.DAT").constData(), 0600);
        for (const QString& name :
             {kLongName, QStringLiteral("short.DAT"), QStringLiteral("folder.DAT"),
              QStringLiteral("pipe.DAT"), QStringLiteral("short.DAT/inside.DAT")}) {
            const Result<FrontLineTable> loaded = FrontLineFile::load(deep() + "/" + name);
            EXPECT_FALSE(loaded) << name.toStdString();
            if (!loaded) {
                texts << loaded.error() + QStringLiteral(" Nothing was loaded.");
            }
        }
        texts << unreadableMessage(deep() + "/secret.DAT");
        using SafeSave::Step;
        for (const Step step : {Step::Open, Step::NotRegular, Step::Read, Step::Write, Step::Sync,
                                Step::Publish, Step::Changed, Step::SyncFolder}) {
            for (const bool untouched : {true, false}) {
                SafeSave::Failure failure;
                failure.failedAt = step;
                failure.error = ENOSPC;
                failure.fileType = S_IFCHR;
                failure.untouched = untouched;
                failure.restoreError = untouched ? 0 : EIO;
                texts << FrontLineFile::saveMessage(failure, deep() + "/" + kLongName);
            }
        }
        for (const auto field : {CommitError::Field::X, CommitError::Field::Y}) {
            for (const auto why :
                 {NumberText::Failure::NotANumber, NumberText::Failure::Overflow}) {
                texts << CommitError{28, field, QStringLiteral("9e9"), why}.message();
            }
        }
        FrontLineTable table;
        table.at(19, 28) = {-9000, 9000, 1};
        texts << FrontLineFormat::encode(table).error().message();
        return texts;
    }
};

TEST_F(MessagesShownWhole, EveryMessageOfTheCoreFitsItsBox) {
    const QStringList texts = coreMessages();
    ASSERT_GE(texts.size(), 25);
    EXPECT_TRUE(texts.indexOf(QRegularExpression(".*secret.DAT\" could not be opened: "
                                                 "Permission denied.*")) >= 0)
        << texts.join('\n').toStdString();
    for (const QString& text : texts) {
        MessageBoxCatcher boxes;
        ErrorBox::show(form, text);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, text);
        EXPECT_EQ(boxes.seen[0].title, "Error");
    }
}

TEST_F(MessagesShownWhole, TheDialogsMessagesFitTheirBoxes) {
    QDir::setCurrent(deep());  // where the dialogs start
    MessageBoxCatcher boxes;
    QTest::mouseClick(control<QPushButton>(form, "cb_open"), Qt::LeftButton);
    FileDialog* open = existingDialog();
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(control<QPushButton>(open, "OKButton"), Qt::LeftButton);  // none selected
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.contains("No file is selected"));
    EXPECT_TRUE(boxes.seen[0].text.contains(deep())) << boxes.seen[0].text.toStdString();
    open->close();

    QTest::mouseClick(control<QPushButton>(form, "cb_save"), Qt::LeftButton);
    FileDialog* save = existingDialog1();
    ASSERT_NE(save, nullptr);
    save->Text1()->clear();
    QTest::mouseClick(control<QPushButton>(save, "OKButton"), Qt::LeftButton);
    ASSERT_EQ(boxes.seen.size(), 2u);
    // The one message of the program's first design keeps its plain box.
    EXPECT_EQ(boxes.seen[1].text, "No file name");
    EXPECT_EQ(boxes.seen[1].icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes.seen[1].buttons, 1);
    // Wide enough for the title bar: the title and room for a window manager's buttons.
    EXPECT_GE(boxes.seen[1].width, form->fontMetrics().horizontalAdvance("Error") + 150);
}

TEST(ErrorBoxText, BreaksOnlyLongRunsAndTheBreaksComeOffAgain) {
    const QString name = QString(60, u'n');
    const QString shown = ErrorBox::breakable("a " + name + " b/c-d");
    EXPECT_EQ(ErrorBox::removeBreaks(shown), "a " + name + " b/c-d");
    EXPECT_EQ(shown.count(QChar(0x200B)), 2);  // after 24 and 48 of the 60
    EXPECT_EQ(ErrorBox::breakable("No file name"), "No file name");
}

}  // namespace
