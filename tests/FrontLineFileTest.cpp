/*
 * Saves and loads front-line tables through real files and checks what reaches the disk and what a
 * failure says. The fixture gives each test a temporary directory of its own, so the tests share
 * no files and may run in any order. Expected bytes come from FrontLineFormat, which leaves these
 * tests to cover the file handling: paths, file kinds, sizes and error texts.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"

namespace {

// googletest builds a new fixture object for each test, and QTemporaryDir removes its directory
// when that object is destroyed, so files never pass from one test to the next.
class FileOnDisk : public ::testing::Test {
  protected:
    QTemporaryDir temp;
    QString path(const QString& name) const { return temp.filePath(name); }

    static void write(const QString& file, const QByteArray& bytes) { writeFile(file, bytes); }
    static QByteArray read(const QString& file) { return readFile(file); }
    QStringList entries() const { return entriesOf(temp.path()); }
    // Covers two extremes: a first line with a gap at slot 2 and a point behind it, and a last
    // line filled with 29 points whose X runs from -99 to 181, so negative values are saved too.
    static FrontLineTable sampleTable() {
        FrontLineTable table;
        table.at(0, 0) = {1, 1, 1};
        table.at(0, 1) = {640, 320, 0};
        table.at(0, 3) = {5, 5, 1};  // behind the gap: written, never read back
        for (int r = 0; r < 29; ++r) {
            table.at(19, r) = {static_cast<qint16>(r * 10 - 99), static_cast<qint16>(999 - r), 1};
        }
        return table;
    }
};

}  // namespace

TEST(FrontLineFilePaths, JoinWithoutDoublingTheSeparator) {
    EXPECT_EQ(FrontLineFile::joinPath("/data", "FRNTLINE.DAT"), "/data/FRNTLINE.DAT");
    EXPECT_EQ(FrontLineFile::joinPath("/", "FRNTLINE.DAT"), "/FRNTLINE.DAT");
    EXPECT_EQ(FrontLineFile::joinPath("/data", " x "), "/data/ x ");  // names as typed
}

TEST_F(FileOnDisk, SaveThenLoadGivesBackThePointsBeforeEachGap) {
    const FrontLineTable table = sampleTable();
    ASSERT_TRUE(FrontLineFile::save(table, path("FRNTLINE.DAT")));
    // The new file holds exactly the encoded area, with nothing before or after it.
    EXPECT_EQ(read(path("FRNTLINE.DAT")), *FrontLineFormat::encode(table));
    const Result<FrontLineTable> back = FrontLineFile::load(path("FRNTLINE.DAT"));
    ASSERT_TRUE(back) << back.error().toStdString();
    FrontLineTable expected = table;
    expected.at(0, 3) = {};
    EXPECT_EQ(*back, expected);
}

TEST_F(FileOnDisk, ALoadReadsOnlyTheRecordArea) {
    const QByteArray area = *FrontLineFormat::encode(sampleTable());
    write(path("long.dat"), area + QByteArray(8000, '\x01'));
    const Result<FrontLineTable> r = FrontLineFile::load(path("long.dat"));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, *FrontLineFormat::decode(area));
}

TEST_F(FileOnDisk, WhatCannotBeLoadedIsNamedWithItsReason) {
    // One byte short of the 12000-byte record area.
    write(path("short.dat"), QByteArray(11999, '\0'));
    QDir(temp.path()).mkdir("dir.dat");
    // Opening a FIFO for reading normally blocks until a writer appears, so a load that did not
    // deal with this kind of file could hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.dat")).constData(), 0600), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"short.dat", "holds 11999 bytes"},
        {"missing.dat", "No such file"},
        {"dir.dat", "is a directory"},
        {"fifo.dat", "is not a regular file"},
    };
    for (const auto& c : cases) {
        const Result<FrontLineTable> r = FrontLineFile::load(path(c.name));
        EXPECT_FALSE(r) << c.name;
        // The message has to hold the full path as well as the reason.
        EXPECT_TRUE(r.error().contains(path(c.name))) << r.error().toStdString();
        EXPECT_TRUE(r.error().contains(c.reason)) << r.error().toStdString();
    }
}

TEST_F(FileOnDisk, ASaveThatIsRefusedWritesNothing) {
    QDir(temp.path()).mkdir("dir.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.dat")).constData(), 0600), 0);
    for (const char* name : {"dir.dat", "fifo.dat"}) {
        const auto error = FrontLineFile::save(sampleTable(), path(name));
        ASSERT_FALSE(error) << name;
        EXPECT_TRUE(error.error().contains("Nothing was saved")) << error.error().toStdString();
    }
    // The directory must still be there: a refused save may not put a file in its place.
    EXPECT_TRUE(QFileInfo(path("dir.dat")).isDir());

    FrontLineTable table;
    table.at(6, 2) = {3, 8512, 1};  // as a load of file Y 27006 gives
    const auto error = FrontLineFile::save(table, path("new.dat"));
    ASSERT_FALSE(error);
    EXPECT_TRUE(error.error().contains("Line 7, point 03")) << error.error().toStdString();
    // Neither new.dat nor a leftover of an unfinished save may be in the directory.
    EXPECT_EQ(entries(), (QStringList{"dir.dat", "fifo.dat"}));

    const auto badName = FrontLineFile::save(sampleTable(), path("no/such/folder.dat"));
    ASSERT_FALSE(badName);
    EXPECT_TRUE(badName.error().contains(path("no/such/folder.dat")))
        << badName.error().toStdString();
}
