#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "frontline/SaveTarget.h"

TEST(SaveTarget, AnotherFileThatExistsIsToldFromTheWorkFileUnderAnyOfItsNames) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString dir = QDir(temp.path()).canonicalPath();
    ASSERT_TRUE(QDir(dir).mkpath("repo/folder.dat"));
    ASSERT_TRUE(QDir(dir).mkpath("work"));
    const QString work = dir + "/repo/FRNTLINE.DAT";
    writeFile(work, QByteArray(12000, '\0'));
    writeFile(dir + "/repo/OTHER.DAT", QByteArray(12000, '\0'));
    ASSERT_EQ(::link(QFile::encodeName(work).constData(),
                     QFile::encodeName(dir + "/repo/HARD.DAT").constData()),
              0);
    ASSERT_EQ(::symlink("FRNTLINE.DAT", QFile::encodeName(dir + "/repo/SOFT.DAT").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dir + "/repo/BROKEN.DAT").constData()), 0);
    using Kind = SaveTarget::Kind;
    const struct {
        const char* target;
        Kind kind;
    } cases[] = {
        {"repo/FRNTLINE.DAT", Kind::WorkFile},  // as a relative name reaches it
        {"work/../repo/FRNTLINE.DAT", Kind::WorkFile},
        {"repo/HARD.DAT", Kind::WorkFile},  // another name of the same file
        {"repo/SOFT.DAT", Kind::WorkFile},
        {"repo/OTHER.DAT", Kind::OtherFile},
        {"repo/BROKEN.DAT", Kind::OtherFile},  // a link of the user's, though it leads nowhere
        {"repo/NEW.DAT", Kind::Nothing},
        {"repo/folder.dat", Kind::Nothing},  // the save itself refuses a folder
        {"gone/NEW.DAT", Kind::Nothing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveTarget::of(QString::fromUtf8(c.target), work, true, dir), c.kind) << c.target;
    }
    // Before any file, and for a new scenario's name that nothing was written to yet, every
    // file that exists is another one.
    EXPECT_EQ(SaveTarget::of(work, QString(), true, dir), Kind::OtherFile);
    EXPECT_EQ(SaveTarget::of(work, work, false, dir), Kind::OtherFile);
    EXPECT_EQ(SaveTarget::of(dir + "/repo/NEW.DAT", dir + "/repo/NEW.DAT", false, dir),
              Kind::Nothing);
    // The work file itself, deleted by another program, is still the work file: the save over
    // it is checked against what was loaded.
    ASSERT_EQ(::unlink(QFile::encodeName(work).constData()), 0);
    EXPECT_EQ(SaveTarget::of(work, work, true, dir), Kind::WorkFile);
}
