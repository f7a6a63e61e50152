// The start of the programs: without a display, one line that says why and no abort; --help
// and --version at once; no warning where no runtime folder is set; and no hang on a
// settings file that is no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Whether something accepts a connection at this address.
bool accepts(int family, const sockaddr* address, socklen_t length) {
    // SOCK_CLOEXEC keeps the socket out of the programs these tests start. If no socket can be
    // made, the && skips connect and the answer is "not accepted".
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, address, length) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return connected;
}

// Tries the three places where an X server may listen: a socket file, the same name in the
// abstract namespace, and TCP on loopback. For number 77 these are /tmp/.X11-unix/X77 and port
// 6077.
bool served(int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    // The terminating zero is not copied; local was zeroed, so one follows the path anyway. With
    // numbers below 1000 the path fits easily in sun_path.
    std::memcpy(local.sun_path, path.c_str(), path.size());
    sockaddr_un abstract = local;  // the same name in the abstract namespace, as X servers use
    // Source and target overlap by all but one byte, so this must be memmove. The shift makes room
    // for the leading zero that marks an abstract name.
    std::memmove(abstract.sun_path + 1, abstract.sun_path, path.size());
    abstract.sun_path[0] = '\0';
    sockaddr_in tcp{};
    tcp.sin_family = AF_INET;
    tcp.sin_port = htons(uint16_t(6000 + number));
    tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An abstract name is every byte within the given length, so the length must be exact:
    // trailing zeros would make a different name. The abstract address is one byte longer for its
    // leading zero.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size());
    return accepts(AF_UNIX, reinterpret_cast<const sockaddr*>(&local), length) ||
           accepts(AF_UNIX, reinterpret_cast<const sockaddr*>(&abstract), length + 1) ||
           accepts(AF_INET, reinterpret_cast<const sockaddr*>(&tcp), sizeof tcp);
}

// A display number that no X server serves and none can take while the test runs: its lock
// file, which an X server checks before it takes a number (and skips while the process named
// in it lives), is ours.
class UnservedDisplay {
  public:
    UnservedDisplay() {
        // Tries 77 to 999 and stops once m_number is set. If every number fails, it stays -1 and
        // the caller has to check.
        for (int number = 77; number < 1000 && m_number < 0; ++number) {
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            // O_EXCL makes checking and taking one step: the open fails if the lock file exists,
            // so a number held by someone else is passed over, never overwritten.
            const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (fd < 0) {
                continue;
            }
            char pid[16];
            // The process number is padded to ten characters and ends in a newline, so the text is
            // always 11 bytes: 1234 becomes six spaces, 1234 and the newline. A shorter write
            // counts as a failure.
            std::snprintf(pid, sizeof pid, "%10d\n", int(::getpid()));
            const bool written = ::write(fd, pid, 11) == 11;
            ::close(fd);
            // Asked only once the lock is held, so that a server honouring locks cannot take the
            // number between the question and the claim. If the number is no use, the lock is
            // removed again.
            if (!written || served(number)) {  // a server started without a lock file
                ::unlink(lock.c_str());
                continue;
            }
            m_number = number;
            m_lock = lock;
        }
    }
    ~UnservedDisplay() {
        // Removes the lock only if one was kept; m_lock is empty otherwise.
        if (m_number >= 0) {
            ::unlink(m_lock.c_str());
        }
    }
    // A copy would remove the lock file when it is destroyed, while the first object still relies
    // on it.
    UnservedDisplay(const UnservedDisplay&) = delete;
    UnservedDisplay& operator=(const UnservedDisplay&) = delete;

    int number() const { return m_number; }

  private:
    int m_number = -1;
    std::string m_lock;
};

}  // namespace

TEST(KorvaneStart, WithoutAReachableDisplayItSaysSoInOneLine) {
    // Must live until the loop below ends, since its destructor gives the display number back.
    const UnservedDisplay unserved;
    ASSERT_GE(unserved.number(), 0) << "no display number is free here";
    const QString local = QStringLiteral(":%1").arg(unserved.number());
    const QString tcp = QStringLiteral("127.0.0.1:%1").arg(unserved.number());
    // An empty display means that DISPLAY is not set at all. The other two name the same number,
    // once through the local socket and once through TCP, where the reason for the failure must
    // appear too.
    const struct {
        QString display;
        QString says;
    } cases[] = {
        {{}, "no display found"},
        {local, "cannot reach the display DISPLAY=" + local},
        {tcp, "cannot reach the display DISPLAY=" + tcp + ": Connection refused"},
    };
    for (const auto& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any of these inherited from the desktop or a build machine could let the program start
        // by another way, for instance with the offscreen platform, and the case would test
        // nothing.
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.remove("DISPLAY");
        if (!c.display.isEmpty()) {
            env.insert("DISPLAY", c.display);
        }
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVANE), {});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Checked apart from the exit code, which has a meaning only when the process ended
        // normally.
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
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so works only
    // in functions returning void.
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
    // The version is joined to the text around it at compile time, so KORVANE_VERSION has to be a
    // string literal.
    EXPECT_TRUE(version.out.startsWith("korvane " KORVANE_VERSION "\nCopyright (C) 2026 "))
        << version.out.toStdString();
    EXPECT_TRUE(version.out.contains("License GPLv3+"));
}

TEST(KorvaneStart, NoWarningWithoutARuntimeFolder) {
    // The offscreen platform lets the editor paint without a display, which leaves the absent
    // runtime folder as the thing under test.
    const Ran editor = runBare(KORVANE, {"--quit-after-paint"}, "offscreen");
    EXPECT_EQ(editor.status, 0);
    EXPECT_EQ(editor.err, "");
    QTemporaryDir temp;
    const QString file = temp.filePath("f.dat");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(12000, '\0'));
    // Closed before the program starts, so that buffered bytes are in the file when render reads
    // it.
    out.close();
    const Ran render = runBare(FRNTLINE, {"render", file, temp.filePath("f.png")});
    EXPECT_EQ(render.status, 0) << render.err.toStdString();
    EXPECT_EQ(render.err, "");
}

TEST(KorvaneStart, ASettingsFileThatIsAFifoIsLeftAloneAndSaidOnce) {
    QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath("Korvane"));
    const QString fifo = config.filePath("Korvane/korvane.conf");
    // Opening a FIFO to read normally blocks until someone opens it to write, and nobody does
    // here. An editor that opened it that way would wait forever, which the time limit below turns
    // into a failure.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Sends the editor to the temporary folder for its settings, so it meets the FIFO and the
    // user's own settings play no part.
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVANE), {"--quit-after-paint"});
    ASSERT_TRUE(p.waitForFinished(20000)) << "the editor hangs on the settings FIFO";
    EXPECT_EQ(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Comparing the whole error output proves that the message comes once and that nothing else is
    // printed with it.
    EXPECT_EQ(err,
              "korvane: " + fifo + " is not a regular file; the settings are off for this run\n");
}
