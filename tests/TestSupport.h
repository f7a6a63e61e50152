#pragma once

// What several test files share: texts in failure messages, a table's encoding, the listing of a
// folder, a file-size limit for a stretch of a test, and a run of frntline.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "TestFiles.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/PointGrid.h"

// Names and texts in failure messages as text, not as UTF-16 code units.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const GridRow& row, std::ostream* out) {
    *out << "{\"" << row.x.toStdString() << "\", \"" << row.y.toStdString() << "\", "
         << (row.visible ? "visible" : "not visible") << '}';
}

// The record area of a table that the file can hold.
inline QByteArray encoded(const FrontLineTable& table) {
    return *FrontLineFormat::encode(table);
}

// A mebibyte of noise, the same for the same seed: bytes of no kind a reader knows.
inline QByteArray noiseBytes(quint32 seed) {
    QByteArray noise(1 << 20, '\0');
    for (char& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    return noise;
}

// Every entry of a folder, hidden ones included, by name.
inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// While it lives, this process may make no file longer than `bytes`; a write beyond that fails
// with EFBIG instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_handler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    rlimit m_saved{};
    sighandler_t m_handler = SIG_DFL;
};

#ifdef FRNTLINE
struct FrntlineRun {
    int status = -1;
    QByteArray out;
    QString err;
    bool finished = false;
};

// How frntline is run: in which folder, what its standard input is, where its standard output
// goes, and the file-size limit it runs under.
struct RunSetup {
    QString stdinFile = {};  // relative to the folder; empty: nothing
    bool closeStdin = false;
    QString stdoutFile = {};  // relative to the folder; empty: captured
    rlim_t fileSizeLimit = RLIM_INFINITY;
    QString folder = {};  // the working directory; empty: this process's
};

// Runs frntline, never for longer than ten seconds.
inline FrntlineRun runFrntline(const QStringList& args, const RunSetup& setup = {}) {
    static const QTemporaryDir runtime;  // else Qt warns on standard error
    const auto inFolder = [&](const QString& name) {
        return name.startsWith(u'/') || setup.folder.isEmpty() ? name : setup.folder + u'/' + name;
    };
    QProcess p;
    if (!setup.folder.isEmpty()) {
        p.setWorkingDirectory(setup.folder);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    p.setProcessEnvironment(env);
    if (!setup.stdinFile.isEmpty()) {
        p.setStandardInputFile(inFolder(setup.stdinFile));
    }
    if (!setup.stdoutFile.isEmpty()) {
        p.setStandardOutputFile(inFolder(setup.stdoutFile));
    }
    const bool closeStdin = setup.closeStdin;
    const rlim_t limit = setup.fileSizeLimit;
    p.setChildProcessModifier([closeStdin, limit] {
        if (closeStdin) {
            ::close(STDIN_FILENO);
        }
        if (limit != RLIM_INFINITY) {
            const rlimit l{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &l);
            ::signal(SIGXFSZ, SIG_IGN);
        }
    });
    p.start(QStringLiteral(FRNTLINE), args);
    FrntlineRun o;
    o.finished = p.waitForFinished(10000);
    if (!o.finished) {
        p.kill();
        p.waitForFinished();
    }
    o.status = p.exitCode();
    o.out = p.readAllStandardOutput();
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}
#endif
