#include "app/Workbench.h"

#include <utility>

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include "app/FileDrops.h"
#include "app/WindowPlaces.h"
#include "dialogs/FileActions.h"
#include "dialogs/FileDialog.h"
#include "editor/Form1.h"
#include "frontline/FrontLineFile.h"
#include "frontline/TypedPath.h"
#include "map/MapWindow.h"
#include "preview/Form2.h"
#include "preview/PreviewDrawing.h"
#include "session/RecentFiles.h"
#include "session/Session.h"
#include "ui/AccessibleRoles.h"
#include "ui/CancelFirstQuestion.h"
#include "ui/RecentFilesMenu.h"

namespace {

// A version handed to a merge larger than this is no front-line file: not read whole.
constexpr qint64 kLargestMergedFile = 1 << 20;

void show(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

Workbench::Workbench()
    : m_session(std::make_unique<Session>()), m_recent(std::make_unique<RecentFiles>()) {
    follow();
}

Workbench::~Workbench() {
    // Windows still shown keep their places for the next start.
    if (m_map && m_map->isVisible()) {
        WindowPlaces::remember(*m_map, QStringLiteral("map"));
    }
    if (m_form2 && m_form2->isVisible()) {
        WindowPlaces::remember(*m_form2, QStringLiteral("preview"));
    }
    if (m_form1 && m_form1->isVisible()) {
        WindowPlaces::remember(*m_form1, QStringLiteral("editor"));
    }
    // The windows go before the work they show.
    delete m_map.data();
    delete m_dialog.data();
    delete m_dialog1.data();
    delete m_form2.data();
    delete m_form1.data();
    delete m_drops.data();
}

void Workbench::follow() {
    Session* session = m_session.get();
    connect(session, &Session::changed, this, [this, session](Session::Changes what) {
        // The preview draws the grid each time the grid is filled from the table, as its "Show
        // all lines" says, making the preview, hidden, if it does not exist yet.
        if (what.testFlag(Session::Change::Shown)) {
            DrawPreview(Form2(), session->grid(), session->grid().showAllLines(),
                        session->module().currentLine);
        }
        if (what.testFlag(Session::Change::File) && !session->lastFileIsNew()) {
            m_recent->add(session->lastFile());
        }
    });
    // Each time one of the windows becomes active: has another program changed the file?
    connect(qApp, &QGuiApplication::focusWindowChanged, session, [session](QWindow* window) {
        if (window) {
            session->checkFileOnDisk();
        }
    });
}

void Workbench::addMapShortcut(QWidget& window) {
    // Ctrl+M shows the map from any window: a shortcut added to each, no control changed.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), &window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { showMap(); });
}

void Workbench::takeFileDrops(QWidget& window) {
    // Drops of files on any of the windows, watched once for the whole program.
    if (!m_drops) {
        m_drops = new FileDrops([this](const QString& path) { showMap(path); },
                                [this](const QString& path) { openFile(path); },
                                [this](const QString& path) {
                                    if (m_map) {
                                        m_map->addReference(path);
                                    }
                                });
        qApp->installEventFilter(m_drops);
    }
    FileDrops::acceptOn(window);
}

void Workbench::addRecentShortcut(::Form1& editor) {
    // Ctrl+R in the editor: the recent files as a menu under the Open button; a key of its
    // own, so that none of the editor's controls changes.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &editor);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, &editor, [this, &editor] {
        auto* menu = new QMenu(&editor);
        menu->setObjectName(QStringLiteral("recentFilesMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        RecentFilesMenu::fill(*menu, m_recent->existing(),
                              [this](const QString& path) { openFile(path); });
        const QWidget* open = editor.findChild<QWidget*>(QStringLiteral("cb_open"));
        menu->popup(open ? open->mapToGlobal(QPoint(0, open->height())) : QCursor::pos());
    });
}

::Form1& Workbench::Form1() {
    if (!m_form1) {
        AccessibleRoles::install();
        m_form1 = new ::Form1(*m_session, *this);
        m_form1->setAttribute(Qt::WA_DeleteOnClose);
        addMapShortcut(*m_form1);
        addRecentShortcut(*m_form1);
        takeFileDrops(*m_form1);
        WindowPlaces::restore(*m_form1, QStringLiteral("editor"));
    }
    return *m_form1;
}

::Form2& Workbench::Form2() {
    if (!m_form2) {
        m_form2 = new ::Form2();
        addMapShortcut(*m_form2);
        takeFileDrops(*m_form2);
        m_previewPlaceKept = WindowPlaces::restore(*m_form2, QStringLiteral("preview"));
    }
    return *m_form2;
}

QString Workbench::whereTheWorkIs() const {
    // Where a dialog starts: the folder of the file being worked on, once there is one, so that
    // a file loaded from elsewhere is saved where it came from; before any, the working
    // directory.
    const QString file = m_session->lastFile();
    return file.isEmpty() ? QString() : TypedPath::folderOf(TypedPath::absolute(file));
}

FileDialog& Workbench::fileDialog(QPointer<FileDialog>& window, bool open) {
    if (!window) {
        window = new FileDialog(open ? FileDialogLayout::open() : FileDialogLayout::save(),
                                &Form1(), whereTheWorkIs());
        if (open) {
            window->okAction = [this](FileDialog& d) {
                if (LoadFrontLineFile(d, *m_session)) {
                    Form1().showLoadedFile();
                }
            };
        } else {
            window->okAction = [this](FileDialog& d) {
                const SaveOutcome saved = SaveFrontLineFile(d, *m_session);
                if (saved == SaveOutcome::Reloaded) {
                    Form1().showLoadedFile();
                } else if (saved == SaveOutcome::Merging) {
                    QTimer::singleShot(0, this, [this] { showMap(); });  // after the dialog
                }
            };
        }
        addMapShortcut(*window);
        // When a dialog ends, the keyboard goes back to the editor, to the control that had it
        // (or that the load gave it). A window manager would otherwise activate whichever
        // window it likes, the preview, which takes no keys.
        connect(window, &QObject::destroyed, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (m_form1 && m_form1->isVisible() && !m_dialog && !m_dialog1) {
                    m_form1->raise();
                    m_form1->activateWindow();
                }
            });
        });
    }
    return *window;
}

FileDialog& Workbench::dialog() {
    return fileDialog(m_dialog, true);
}

FileDialog& Workbench::Dialog1() {
    return fileDialog(m_dialog1, false);
}

MapWindow* Workbench::map() const {
    return m_map.data();
}

void Workbench::showPreview(bool activate) {
    ::Form2& preview = Form2();
    // Where it was left, unless that would cover the editor where the editor is now.
    if (std::exchange(m_previewPlaceKept, false) && !preview.isVisible() && m_form1 &&
        m_form1->isVisible() && WindowPlaces::overlap(preview, *m_form1)) {
        WindowPlaces::placeBeside(preview, *m_form1);
    }
    if (activate) {
        show(preview);
    } else {
        preview.show();
        preview.raise();
    }
}

void Workbench::showOpenDialog() {
    show(dialog());
}

void Workbench::showPreviewAndOpenDialog() {
    showPreview();
    showOpenDialog();  // last, so that it ends up in front
}

QWidget& Workbench::showSaveDialog() {
    show(Dialog1());
    return Dialog1();
}

bool Workbench::saveWork(QWidget& over, const std::function<void(int)>& progress) {
    if (m_session->lastFile().isEmpty()) {
        showSaveDialog();
        return false;
    }
    const SaveOutcome saved = SaveFrontLinesTo(&over, *m_session, m_session->lastFile(), progress);
    if (saved == SaveOutcome::Merging) {
        // The merge is worked on in the map window; nothing is written until it is saved.
        QTimer::singleShot(0, this, [this] { showMap(); });
    }
    return saved == SaveOutcome::Saved;
}

void Workbench::openFile(const QString& path) {
    open(path, {});
}

void Workbench::open(const QString& path, const QString& leaving) {
    const auto load = [this, path, leaving] {
        m_session->stepFrom(leaving);
        const bool loaded = LoadFrontLineFileNamed(&Form1(), *m_session, path);
        m_session->stepFrom({});  // also when it did not load
        if (loaded) {
            // The keyboard goes to the editor's selector: a preview being mapped would take it
            // from there once the window manager shows it.
            showPreview(false);
            Form1().showLoadedFile();
        }
    };
    if (Form1().mayLoseWork(load)) {
        load();
    }
}

Result<void> Workbench::startMerge(const QString& base, const QString& ours, const QString& theirs,
                                   const QString& target) {
    // Each version whole, as git hands it over: the bytes after the record area merge too.
    Session::MergeVersions versions;
    for (const auto& [path, bytes] :
         {std::pair(&base, &versions.base), std::pair(&ours, &versions.ours),
          std::pair(&theirs, &versions.theirs)}) {
        Result<QByteArray> read = FrontLineFile::readWhole(*path, kLargestMergedFile);
        if (!read) {
            return failed(read.error());
        }
        *bytes = *std::move(read);
    }
    const Result<FrontLineFile::RawArea> now = FrontLineFile::readRecordArea(target);
    Form1();  // the grid the map follows is the editor's
    if (Result<void> started = m_session->startMerge(TypedPath::absolute(target), versions,
                                                     now ? now->area : QByteArray());
        !started) {
        return started;
    }
    showMap();
    m_map->setCloseCheck([this] { return mayEndTheMerge(); });
    return {};
}

bool Workbench::mayEndTheMerge() {
    if (!m_session->merging()) {
        return true;
    }
    if (const int left = m_session->conflictsLeft(); left > 0) {
        const bool close = CancelFirstQuestion::ask(
            m_map, {.icon = QMessageBox::Warning,
                    .objectName = QStringLiteral("conflictsLeft"),
                    .text = left == 1 ? QStringLiteral("1 conflict is left.")
                                      : QStringLiteral("%1 conflicts are left.").arg(left),
                    .details = QStringLiteral("Closing ends the merge with the file still in "
                                              "conflict: git keeps it so."),
                    .act = QStringLiteral("C&lose"),
                    .actObjectName = QStringLiteral("close")});
        if (!close) {
            return false;
        }
    }
    if (!Form1().mayLoseWork([this] { endTheMerge(); })) {
        return false;  // asked, and saved or cancelled: a save ends it when it is written
    }
    QTimer::singleShot(0, this, [this] { endTheMerge(); });
    return true;
}

void Workbench::endTheMerge() {
    // Done only when nothing is left to choose and the file holds what was chosen.
    const bool done = m_session->conflictsLeft() == 0 && !m_session->differsFromLastFile() &&
                      !m_session->gridHasUnstoredRows();
    emit mergeEnded(done ? 0 : 1);
    QApplication::closeAllWindows();
    QCoreApplication::exit(done ? 0 : 1);
}

void Workbench::showMap(const QString& picture) {
    if (!m_map) {
        Form1();  // the grid the map follows is the editor's
        m_map = new MapWindow(*m_session, picture);
        addMapShortcut(*m_map);
        takeFileDrops(*m_map);
        FileDrops::acceptReferencesOn(*m_map);
        m_map->setRecentFiles([this] { return m_recent->existing(); });
        // Open asks first when work would be lost, as the editor's Open does.
        connect(m_map, &MapWindow::openAsked, this, [this] {
            if (Form1().mayLoseWork([this] { showPreviewAndOpenDialog(); })) {
                showPreviewAndOpenDialog();
            }
        });
        connect(m_map, &MapWindow::saveAsked, this, [this] {
            if (m_map) {
                const bool saved =
                    saveWork(*m_map, [this](int value) { m_map->showSaveProgress(value); });
                if (m_map) {
                    m_map->saveFinished(saved);
                }
            }
        });
        connect(m_map, &MapWindow::saveAsAsked, this, [this] { showSaveDialog(); });
        connect(m_map, &MapWindow::openFileAsked, this, &Workbench::openFile);
        // A step through the campaign: the scenario left shows under the one loaded.
        connect(m_map, &MapWindow::stepAsked, this,
                [this](const QString& path) { open(path, m_session->lastFile()); });
        // Beside the editor the first time, and whenever the place it was left at would cover
        // the editor's; else where the user left it.
        const bool kept = WindowPlaces::restore(*m_map, QStringLiteral("map"));
        m_map->keepPanelSizes(WindowPlaces::panels(QStringLiteral("map")));
        if (m_form1 && m_form1->isVisible()) {
            const auto place = [this, kept] {
                if (!kept || WindowPlaces::overlap(*m_map, *m_form1)) {
                    WindowPlaces::placeBeside(*m_map, *m_form1);
                }
            };
            QWindow* editor = m_form1->windowHandle();
            if (editor && !editor->isExposed()) {
                // Shown with the editor at the start: once the window manager has placed it.
                WindowPlaces::whenExposed(*editor, [this, place] {
                    if (m_map && m_form1) {
                        place();
                        show(*m_map);
                    }
                });
                return;
            }
            place();
        }
    } else if (!picture.isEmpty()) {
        m_map->setPicture(picture);
    }
    show(*m_map);
}
