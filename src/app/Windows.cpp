#include "ui/Windows.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <utility>

#include <QApplication>
#include <QMenu>

#include "app/FileDrops.h"
#include "app/FileOpening.h"
#include "app/WindowPlaces.h"
#include "dialogs/FileActions.h"
#include "dialogs/FileDialog.h"
#include "editor/Form1.h"
#include "frontline/TypedPath.h"
#include "map/MapWindow.h"
#include "preview/Form2.h"
#include "preview/PreviewDrawing.h"
#include "session/RecentFiles.h"
#include "session/Session.h"
#include "ui/AccessibleRoles.h"
#include "ui/RecentFilesMenu.h"

namespace {

// The windows; a QPointer turns null when its window is deleted (closing a dialog does).
QPointer<::Form1> g_form1;
QPointer<::Form2> g_form2;
QPointer<FileDialog> g_dialog;
QPointer<FileDialog> g_dialog1;
QPointer<MapWindow> g_map;
bool g_previewPlaceKept = false;  // until the preview is first shown at the place it was left at
std::unique_ptr<Session> g_session;
std::unique_ptr<RecentFiles> g_recent;

// Ctrl+M shows the map from any window: a shortcut added to each, no control of theirs changed.
void addMapShortcut(QWidget* window) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [] { Windows::showMap(); });
}

RecentFiles& recentFiles() {
    if (!g_recent) {
        g_recent = std::make_unique<RecentFiles>();
    }
    return *g_recent;
}

Session& theSession() {
    if (!g_session) {
        g_session = std::make_unique<Session>();
        // The preview draws the grid each time the grid is filled from the table, as its "Show
        // all lines" says, creating the preview hidden if it does not exist yet.
        Session* session = g_session.get();
        QObject::connect(session, &Session::changed, [session](Session::Changes what) {
            if (what.testFlag(Session::Change::Shown)) {
                DrawPreview(session->grid(), session->grid().showAllLines(),
                            session->module().currentLine);
            }
            if (what.testFlag(Session::Change::File) && !session->lastFileIsNew()) {
                recentFiles().add(session->lastFile());
            }
        });
        // Each time one of the windows becomes active: has another program changed the file?
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, session,
                         [session](QWindow* window) {
                             if (window) {
                                 session->checkFileOnDisk();
                             }
                         });
    }
    return *g_session;
}

// Drops of files on any of the windows, watched once for the whole program.
void takeFileDrops(QWidget& window) {
    static QPointer<FileDrops> drops;
    if (!drops) {
        drops = new FileDrops(qApp);
        qApp->installEventFilter(drops);
    }
    FileDrops::acceptOn(window);
}

// Ctrl+R in the editor: the recent files as a menu under the Open button; a key of its own, so
// that none of the editor's controls changes.
void addRecentShortcut(::Form1& editor) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &editor);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &editor, [&editor] {
        auto* menu = new QMenu(&editor);
        menu->setObjectName(QStringLiteral("recentFilesMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        RecentFilesMenu::fill(*menu, recentFiles().existing(),
                              [](const QString& path) { FileOpening::open(path); });
        const QWidget* open = editor.findChild<QWidget*>(QStringLiteral("cb_open"));
        menu->popup(open ? open->mapToGlobal(QPoint(0, open->height())) : QCursor::pos());
    });
}

// Where a dialog starts: the folder of the file being worked on, once there is one, so that a
// file loaded from elsewhere (the command line, a drop, the recent files) is saved where it came
// from; before any, the working directory.
QString whereTheWorkIs() {
    const QString file = theSession().lastFile();
    return file.isEmpty() ? QString() : TypedPath::folderOf(TypedPath::absolute(file));
}

FileDialog& fileDialog(QPointer<FileDialog>& window, const FileDialogLayout& layout,
                       void (*okAction)(FileDialog&, Session&)) {
    if (!window) {
        window = new FileDialog(layout, &Windows::Form1(), whereTheWorkIs());
        window->okAction = [okAction](FileDialog& dialog) { okAction(dialog, theSession()); };
        addMapShortcut(window);
        // When a dialog ends, the keyboard goes back to the editor, to the control that had it
        // (or that the load gave it). A window manager would otherwise activate whichever
        // window it likes, the preview, which takes no keys.
        QObject::connect(window, &QObject::destroyed, [] {
            QTimer::singleShot(0, [] {
                if (g_form1 && g_form1->isVisible() && !g_dialog && !g_dialog1) {
                    g_form1->raise();
                    g_form1->activateWindow();
                }
            });
        });
    }
    return *window;
}

void show(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

Session& Windows::session() {
    return theSession();
}

::Form1& Windows::Form1() {
    if (!g_form1) {
        AccessibleRoles::install();
        g_form1 = new ::Form1(theSession());
        g_form1->setAttribute(Qt::WA_DeleteOnClose);
        addMapShortcut(g_form1);
        addRecentShortcut(*g_form1);
        takeFileDrops(*g_form1);
        WindowPlaces::restore(*g_form1, QStringLiteral("editor"));
    }
    return *g_form1;
}

::Form2& Windows::Form2() {
    if (!g_form2) {
        g_form2 = new ::Form2();
        addMapShortcut(g_form2);
        takeFileDrops(*g_form2);
        g_previewPlaceKept = WindowPlaces::restore(*g_form2, QStringLiteral("preview"));
    }
    return *g_form2;
}

FileDialog& Windows::dialog() {
    return fileDialog(g_dialog, FileDialogLayout::open(), LoadFrontLineFile);
}

FileDialog& Windows::Dialog1() {
    return fileDialog(g_dialog1, FileDialogLayout::save(), SaveFrontLineFile);
}

void Windows::showLoadedFile() {
    Form1().showLoadedFile();
}

void Windows::showPreview(bool activate) {
    ::Form2& preview = Form2();
    // Where it was left, unless that would cover the editor where the editor is now.
    if (std::exchange(g_previewPlaceKept, false) && !preview.isVisible() && g_form1 &&
        g_form1->isVisible() && WindowPlaces::overlap(preview, *g_form1)) {
        WindowPlaces::placeBeside(preview, *g_form1);
    }
    if (activate) {
        show(preview);
    } else {
        preview.show();
        preview.raise();
    }
}

void Windows::showOpenDialog() {
    show(dialog());
}

QWidget& Windows::showSaveDialog() {
    show(Dialog1());
    return Dialog1();
}

bool Windows::saveWork(QWidget& over, const std::function<void(int)>& progress) {
    Session& session = theSession();
    if (session.lastFile().isEmpty()) {
        showSaveDialog();
        return false;
    }
    return SaveFrontLinesTo(&over, session, session.lastFile(), progress) == SaveOutcome::Saved;
}

void Windows::showMap(const QString& picture) {
    if (!g_map) {
        Form1();  // the grid the map follows is the editor's
        g_map = new MapWindow(theSession(), picture);
        addMapShortcut(g_map);
        takeFileDrops(*g_map);
        g_map->setRecentFiles([] { return recentFiles().existing(); });
        QObject::connect(g_map, &MapWindow::openAsked, [] { Form1().cb_open_Click(); });
        QObject::connect(g_map, &MapWindow::saveAsked, [] {
            if (g_map) {
                const bool saved =
                    saveWork(*g_map, [](int value) { g_map->showSaveProgress(value); });
                if (g_map) {
                    g_map->saveFinished(saved);
                }
            }
        });
        QObject::connect(g_map, &MapWindow::saveAsAsked, [] { showSaveDialog(); });
        QObject::connect(g_map, &MapWindow::openFileAsked, &FileOpening::open);
        // Beside the editor the first time, and whenever the place it was left at would cover
        // the editor's; else where the user left it.
        const bool kept = WindowPlaces::restore(*g_map, QStringLiteral("map"));
        if (g_form1 && g_form1->isVisible()) {
            const auto place = [kept] {
                if (!kept || WindowPlaces::overlap(*g_map, *g_form1)) {
                    WindowPlaces::placeBeside(*g_map, *g_form1);
                }
            };
            QWindow* editor = g_form1->windowHandle();
            if (editor && !editor->isExposed()) {
                // Shown with the editor at the start: once the window manager has placed it.
                WindowPlaces::whenExposed(*editor, [place] {
                    if (g_map && g_form1) {
                        place();
                        show(*g_map);
                    }
                });
                return;
            }
            place();
        }
    } else if (!picture.isEmpty()) {
        g_map->setPicture(picture);
    }
    show(*g_map);
}

void Windows::reset() {
    // Windows still shown keep their places for the next start.
    if (g_map && g_map->isVisible()) {
        WindowPlaces::remember(*g_map, QStringLiteral("map"));
    }
    if (g_form2 && g_form2->isVisible()) {
        WindowPlaces::remember(*g_form2, QStringLiteral("preview"));
    }
    if (g_form1 && g_form1->isVisible()) {
        WindowPlaces::remember(*g_form1, QStringLiteral("editor"));
    }
    g_previewPlaceKept = false;
    delete g_map.data();
    delete g_dialog.data();
    delete g_dialog1.data();
    delete g_form2.data();
    delete g_form1.data();
    g_session.reset();
    g_recent.reset();
}
