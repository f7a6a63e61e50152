// The start of the programs: without a display, one line that says why and no abort; --help
// and --version at once; and no warning where no runtime folder is set.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

TEST(KorvaneStart, WithoutAReachableDisplayItSaysSoInOneLine) {
    const struct {
        const char* display;
        const char* says;
    } cases[] = {
        {nullptr, "no display found"},
        {":77", "cannot reach the display DISPLAY=:77"},
        {"127.0.0.1:77", "cannot reach the display DISPLAY=127.0.0.1:77: Connection refused"},
    };
    for (const auto& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.remove("DISPLAY");
        if (c.display) {
            env.insert("DISPLAY", c.display);
        }
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVANE), {});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "it aborted";
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(err.startsWith("korvane: ") && err.contains(c.says)) << err.toStdString();
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
    }
}

namespace {

struct Ran {
    int status;
    QString out, err;
};

// A program of ours, without XDG_RUNTIME_DIR (as root, from cron, in CI) and without a display.
Ran runBare(const char* program, const QStringList& args, const QString& platform = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(name);
    }
    if (!platform.isEmpty()) {
        env.insert("QT_QPA_PLATFORM", platform);
    }
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(program), args);
    EXPECT_TRUE(p.waitForFinished(20000)) << program;
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST(KorvaneStart, HelpAndVersionPrintAndEndWithoutADisplay) {
    const Ran help = runBare(KORVANE, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: korvane ")) << help.out.toStdString();
    for (const char* option : {"--map [PICTURE]", "--quit-after-paint", "--help", "--version"}) {
        EXPECT_TRUE(help.out.contains(option)) << option;
    }
    EXPECT_EQ(help.err, "");
    const Ran version = runBare(KORVANE, {"-V"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("korvane " KORVANE_VERSION "\nCopyright (C) 2026 "))
        << version.out.toStdString();
    EXPECT_TRUE(version.out.contains("License GPLv3+"));
}

TEST(KorvaneStart, NoWarningWithoutARuntimeFolder) {
    const Ran editor = runBare(KORVANE, {"--quit-after-paint"}, "offscreen");
    EXPECT_EQ(editor.status, 0);
    EXPECT_EQ(editor.err, "");
    QTemporaryDir temp;
    const QString file = temp.filePath("f.dat");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(12000, '\0'));
    out.close();
    const Ran render = runBare(FRNTLINE, {"render", file, temp.filePath("f.png")});
    EXPECT_EQ(render.status, 0) << render.err.toStdString();
    EXPECT_EQ(render.err, "");
}
