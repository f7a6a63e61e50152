// Failures that only the system can cause, made real by a library preloaded into frntline:
// a save whose write stops part-way and whose putting back fails too, a file that shrinks
// while it is read, and another program that takes no lock writing between a read and a save.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "TestSupport.h"

namespace {

struct Ran {
    int status = -1;
    QByteArray out;
    QString err;
};

// frntline with the fault library preloaded, the fault asked for on `file`.
Ran withFault(const char* fault, const QString& file, const QStringList& args,
              const QString& folder, int offset = 0) {
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", FAULT_PRELOAD);
    env.insert("KORVANE_FAULT", fault);
    env.insert("KORVANE_FAULT_FILE", file);
    env.insert("KORVANE_FAULT_OFFSET", QString::number(offset));
    env.insert("XDG_RUNTIME_DIR", folder);
    // Under AddressSanitizer the preloaded library comes before the sanitizer's runtime.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    p.setProcessEnvironment(env);
    p.start(FRNTLINE, args);
    EXPECT_TRUE(p.waitForFinished(20000));
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

const char kJson[] = R"({"lines": [{"line": 1, "points": [{"x": 1, "y": 2, "visible": true}]}]})";

QByteArray oldBytes() {
    QByteArray bytes(20000, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = char(i * 7 + 3);
    }
    return bytes;
}

}  // namespace

TEST(SaveFaults, WhenPuttingTheOldBytesBackFailsTooTheMessageSaysTheFileMayBeDamaged) {
    QTemporaryDir temp;
    const QString file = temp.filePath("f.dat");
    writeFile(file, oldBytes());
    // A second name: only a write in place keeps both names on one file.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(temp.filePath("second.dat")).constData()),
              0);
    writeFile(temp.filePath("in.json"), kJson);

    const Ran harmless = withFault("none", file, {"build", "in.json", "f.dat"}, temp.path());
    ASSERT_EQ(harmless.status, 0)
        << harmless.err.toStdString();  // the library alone changes nothing
    writeFile(file, oldBytes());

    const Ran run = withFault("writes", file, {"build", "in.json", "f.dat"}, temp.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(
        run.err.contains("could not be written: Input/output error, and putting its old "
                         "contents back failed too: Input/output error. The file may "
                         "be damaged."))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Nothing was saved")) << run.err.toStdString();
    // What the library let through is there: the first 1000 new bytes, the rest as it was.
    const QByteArray now = readFile(file);
    EXPECT_EQ(now.size(), 20000);
    EXPECT_NE(now.left(1000), oldBytes().left(1000));
    EXPECT_EQ(now.mid(1000), oldBytes().mid(1000));
    EXPECT_EQ(entriesOf(temp.path()), (QStringList{"f.dat", "in.json", "second.dat"}));
}

TEST(LoadFaults, AFileThatShrinksWhileItIsReadIsNeverReadPastWhatItHeld) {
    QTemporaryDir temp;
    const QString file = temp.filePath("f.dat");
    writeFile(file, oldBytes());  // 20000 bytes by its length, 5000 by what a read gives
    // dump refuses it as the short file it turned out to be; check reports that as a finding.
    const Ran dumped = withFault("shrink", file, {"dump", "f.dat"}, temp.path());
    EXPECT_EQ(dumped.status, 2) << dumped.out.toStdString();
    EXPECT_EQ(dumped.out, "");
    EXPECT_TRUE(dumped.err.contains("holds 5000 bytes")) << dumped.err.toStdString();
    const Ran checked = withFault("shrink", file, {"check", "f.dat"}, temp.path());
    EXPECT_EQ(checked.status, 1);
    EXPECT_TRUE(checked.out.startsWith("f.dat: the file is 5000 bytes long"))
        << checked.out.toStdString();
    const Ran whole = withFault("none", file, {"dump", "f.dat"}, temp.path());
    EXPECT_EQ(whole.status, 0) << whole.err.toStdString();
}

TEST(UnlockedWriters, AChangeWrittenBetweenApplysReadAndItsWriteIsKeptBesideTheFileAndSaid) {
    QTemporaryDir temp;
    const QString file = temp.filePath("f.dat");
    const QByteArray old = oldBytes();
    writeFile(file, old);
    // A patch that changes line 1's first point of what the file holds.
    writeFile(temp.filePath("in.json"), kJson);
    const Ran built = withFault("none", file, {"build", "in.json", "patched.dat"}, temp.path());
    ASSERT_EQ(built.status, 0) << built.err.toStdString();
    writeFile(temp.filePath("empty.json"), R"({"lines": []})");
    ASSERT_EQ(withFault("none", file, {"build", "empty.json", "empty.dat"}, temp.path()).status, 0);
    const Ran diffed =
        withFault("none", file, {"diff", "--json", "empty.dat", "patched.dat"}, temp.path());
    writeFile(temp.filePath("patch.json"), diffed.out);
    writeFile(file, readFile(temp.filePath("empty.dat")) + old.mid(12000));
    // Line 4, point 05: record 4 of line 3, at byte 3 * 600 + 4 * 20.
    const int offset = 3 * 600 + 4 * 20;
    const Ran applied =
        withFault("unlocked-write", file, {"apply", "patch.json", "f.dat"}, temp.path(), offset);
    EXPECT_EQ(applied.status, 1) << applied.err.toStdString();
    EXPECT_EQ(applied.err,
              "frntline: \"f.dat\" was written by another program between apply's read and its "
              "write (line 4, point 05 (record 4, offset 1880)): that program takes no lock, so "
              "apply could not wait for it; its version is kept as \"f.dat.another-program\", "
              "and \"f.dat\" holds apply's result\n");
    // Both versions are there: the patched one in the file, the other program's beside it.
    const QByteArray theirs = readFile(file + ".another-program");
    ASSERT_EQ(theirs.size(), 20000);
    EXPECT_EQ(theirs.mid(offset, 20), QByteArray(20, 0x5A));
    EXPECT_EQ(theirs.mid(12000), old.mid(12000));
    EXPECT_EQ(readFile(file).left(12000), readFile(temp.filePath("patched.dat")).left(12000));
    EXPECT_EQ(readFile(file).mid(12000), old.mid(12000));

    // merge writes OURS the same way: what the other program wrote into it is kept too.
    writeFile(temp.filePath("base.dat"), readFile(temp.filePath("empty.dat")));
    writeFile(temp.filePath("ours.dat"), readFile(temp.filePath("empty.dat")));
    const Ran merged =
        withFault("unlocked-write", temp.filePath("ours.dat"),
                  {"merge", "base.dat", "ours.dat", "patched.dat"}, temp.path(), offset);
    EXPECT_EQ(merged.status, 1) << merged.err.toStdString();
    EXPECT_TRUE(
        merged.err.startsWith("frntline: \"ours.dat\" was written by another program "
                              "between merge's read and its write (line 4, point 05"))
        << merged.err.toStdString();
    EXPECT_EQ(readFile(temp.filePath("ours.dat.another-program")).mid(offset, 20),
              QByteArray(20, 0x5A));
    EXPECT_EQ(readFile(temp.filePath("ours.dat")).left(12000),
              readFile(temp.filePath("patched.dat")).left(12000));
}
