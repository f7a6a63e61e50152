#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>
#include <vector>

#include "app/DisplayCheck.h"
#include "app/FileKinds.h"
#include "app/FileOpening.h"
#include "app/StartOptions.h"
#include "app/WindowPlaces.h"
#include "app/Workbench.h"
#include "editor/Form1.h"
#include "frontline/RuntimeFolder.h"
#include "map/MapWindow.h"
#include "picture/PictureReader.h"
#include "picture/PictureThreads.h"

namespace {

// For timing the start-up from outside (scripts/bench): ends the program once the editor has
// been painted for the first time.
class QuitOnFirstPaint : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

const char* const kHelp =
    "Usage: korvane [--map [PICTURE]] [--quit-after-paint] [Qt's options] [FILE]\n"
    "       korvane --merge BASE OURS THEIRS [-o MERGED]\n"
    "\n"
    "Edits the 20 front lines of a front-line file (FRNTLINE.DAT) that the target program\n"
    "reads: open a file, pick a line, edit its points in the grid, watch it on the preview,\n"
    "save. Ctrl+M in any window shows the map window. FILE, when given, is loaded at the\n"
    "start as the open dialog loads it; a FILE that does not exist yet starts an empty\n"
    "scenario that Save writes under that name. A file dropped on a window is loaded too (a\n"
    "picture goes under the map's lines), and Ctrl+R in the editor lists the files last\n"
    "loaded or saved. Once a file is loaded or saved, the dialogs start in its folder, and\n"
    "Ctrl+S in the map window saves straight over it.\n"
    "\n"
    "Options:\n"
    "  --map [PICTURE]      show the map window too, over PICTURE (a map of the target\n"
    "                       program's world) when one is given right after --map; a\n"
    "                       front-line file there is FILE, not PICTURE\n"
    "  --quit-after-paint   end once the first window has been drawn (for timing the start)\n"
    "  --merge BASE OURS THEIRS\n"
    "                       merge two versions of a front-line file from their base in the\n"
    "                       map window (as git mergetool calls it): the conflicts listed,\n"
    "                       each taken from ours, theirs or both, or edited by hand; Save\n"
    "                       writes MERGED (OURS without -o); the exit status is 0 only once\n"
    "                       every conflict is resolved and saved\n"
    "  -o, --output MERGED  where --merge saves\n"
    "  -h, --help           print this help and end\n"
    "  -V, --version        print the version and the licence, and end\n"
    "Qt's own options, such as -platform, are taken as Qt documents them.\n"
    "\n"
    "Report bugs as the section \"Reporting bugs\" of Korvane's README says.\n";

// The GNU form: name and version, then the copyright and the licence.
const char* const kVersion =
    "korvane " KORVANE_VERSION
    "\n"
    "Copyright (C) 2026 The Korvane developers\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Whether the settings file is a regular file, or not there yet.
bool settingsAreAFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before anything else, with or without a display.
    for (int i = 1; i < argc; ++i) {
        const char* text = nullptr;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            text = kHelp;
        } else if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            text = kVersion;
        }
        if (text) {
            const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
            return written ? 0 : 1;
        }
    }
    RuntimeFolder::ensure();  // before Qt, which would warn without one
    // Without a display, or with a dead one, Qt would abort with a plugin error; say what is
    // wrong instead, in one line.
    DisplayCheck::HeldConnection checked;
    if (const QString problem = DisplayCheck::problem(checked); !problem.isEmpty()) {
        std::fprintf(stderr, "korvane: %s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    checked.release();  // Qt has its own connection now
    // A settings file that is no regular file (a FIFO would hold the window in its first read)
    // is left alone: the settings live in a folder of this run instead.
    QTemporaryDir settingsOfThisRun;
    if (const QString settings =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/Korvane/korvane.conf");
        !settingsAreAFile(settings)) {
        std::fprintf(stderr,
                     "korvane: %s is not a regular file; the settings are off for this run\n",
                     settings.toLocal8Bit().constData());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsOfThisRun.path());
    }
    PictureReader::quietQtWarnings();
    // A desktop shows the windows under Korvane's entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
    // What Qt left of the arguments, as bytes: a name need not be UTF-8.
    const Result<StartOptions> options = StartOptions::parse(
        std::vector<QByteArray>(argv + 1, argv + argc), &FileKinds::isFrontLineName);
    if (!options) {
        std::fprintf(stderr, "korvane: %s\nTry 'korvane --help' for more information.\n",
                     options.error().toLocal8Bit().constData());
        return 2;
    }
    QuitOnFirstPaint quit;
    const bool quitAfterPaint = options->quitAfterPaint;
    const QString& picture = options->picture;
    // The windows and the work; they go while Qt is still there (the history's list in the map
    // window would otherwise be told of its end after the application's, with a warning).
    auto bench = std::make_unique<Workbench>();
    if (!options->merge.isEmpty()) {
        // korvane --merge BASE OURS THEIRS [-o MERGED]: the merge window alone.
        const Result<void> started =
            bench->startMerge(options->merge[0], options->merge[1], options->merge[2],
                              options->output.isEmpty() ? options->merge[1] : options->output);
        if (!started) {
            std::fprintf(stderr, "korvane: %s\n", started.error().toLocal8Bit().constData());
            return 2;
        }
        const int status = app.exec();
        bench.reset();
        return status;
    }
    bench->Form1().show();
    // korvane --map [PICTURE]: the map window too, over the picture given, which becomes the
    // scenario's (made now, shown once the editor is placed).
    MapWindow* shownMap = nullptr;
    if (!options->file.isEmpty()) {
        // Once the editor is on the screen, so that a message about the file shows over it; the
        // map after the load, so that PICTURE goes under that scenario's lines and the map is in
        // front of the preview that the load shows.
        WindowPlaces::whenExposed(*bench->Form1().windowHandle(),
                                  [&bench, file = options->file, map = options->map, picture] {
                                      FileOpening::start(*bench, file);
                                      if (map) {
                                          bench->showMap(picture);
                                      }
                                  });
    } else if (options->map) {
        bench->showMap(picture);
        shownMap = bench->map();
    }
    if (quitAfterPaint && shownMap && !picture.isEmpty()) {
        // Measured from outside (peak memory with a picture): ends once the picture is drawn
        // as it is held, all of its detail read.
        QObject::connect(shownMap, &MapWindow::pictureShown, shownMap, [](bool ok) {
            if (!ok) {
                QCoreApplication::exit(1);
            }
        });
        QObject::connect(shownMap, &MapWindow::pictureComplete, shownMap, [shownMap] {
            shownMap->repaint();
            QCoreApplication::exit(0);
        });
    } else if (quitAfterPaint) {
        (shownMap ? static_cast<QWidget*>(shownMap) : &bench->Form1())->installEventFilter(&quit);
    }
    const int status = app.exec();
    bench.reset();
    // A picture still decoding is left behind: the program ends now, not when it is done.
    if (QThreadPool::globalInstance()->activeThreadCount() > 0 ||
        pictureThreads().activeThreadCount() > 0) {
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
