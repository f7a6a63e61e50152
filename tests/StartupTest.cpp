// The editor's start where no display can be reached: one line that says why, no abort.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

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
