/*
 * Fills the window's menu bar with six menus, one after another. An entry is either an action the
 * window already has, found by its object name, or a new one whose handler calls what was handed
 * over in Parts. Handlers keep copies of those functions and pointers, so the Parts itself may go
 * once build() returns, but the objects pointed to must outlive the use of the menus. Shortcuts go
 * to the window, except some that are moved to the map view. The window's own actions must exist
 * before build() runs.
 */
#include "map/MapMenuBar.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "map/MapView.h"
#include "map/PictureLayer.h"
#include "map/PointCommands.h"
#include "ui/RecentFilesMenu.h"

namespace MapMenuBar {

namespace {

// Looks through the window's children at any depth for an action made earlier under exactly this
// object name; a missing one stops a debug build at the assertion.
QAction* existing(const Parts& parts, const char* name) {
    auto* action = parts.window->findChild<QAction*>(QLatin1String(name));
    Q_ASSERT(action);
    return action;
}

// The window owns the new action and holds it beside the menu, so its key works across the window;
// addEdit and addGo take some off the window again. With the window as the connection's context,
// the slot is cut off when the window is destroyed.
template <class Slot>
QAction* add(QMenu* menu, const Parts& parts, const char* name, const QString& text,
             const QKeySequence& key, Slot slot) {
    auto* action = new QAction(text, parts.window);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, parts.window, slot);
    parts.window->addAction(action);
    menu->addAction(action);
    return action;
}

void addFile(QMenuBar* bar, const Parts& parts) {
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    add(file, parts, "openFile", QStringLiteral("&Open…"), QKeySequence(Qt::CTRL | Qt::Key_O),
        [open = parts.open] { open(); });
    QMenu* recent = file->addMenu(QStringLiteral("Open &recent"));
    recent->setObjectName(QStringLiteral("recentMenu"));
    // Filled as it opens, so that a file gone since is not offered.
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, parts] {
        RecentFilesMenu::fill(*recent, parts.recentFiles(), parts.openFile);
    });
    // No files yet: recentFiles() is not called while the bar is built, but each time the menu is
    // about to show.
    RecentFilesMenu::fill(*recent, {}, parts.openFile);
    // Save writes over the file being worked on, with no dialog; Save As asks where.
    add(file, parts, "saveFile", QStringLiteral("&Save"), QKeySequence::Save,
        [save = parts.save] { save(); });
    add(file, parts, "saveFileAs", QStringLiteral("Save &As…"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [saveAs = parts.saveAs] { saveAs(); });
    file->addSeparator();
    // close() sends a close event, which the window can still refuse.
    add(file, parts, "closeMap", QStringLiteral("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W),
        [window = parts.window] { window->close(); });
}

void addEdit(QMenuBar* bar, const Parts& parts) {
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    edit->addAction(existing(parts, "undo"));
    edit->addAction(existing(parts, "redo"));
    edit->addSeparator();
    PointCommands* commands = parts.commands;
    // Copied first, while the points are still there. Then the whole line is chosen, whatever was
    // chosen before, since the deletion takes the chosen points.
    QAction* cut = add(edit, parts, "cutPoints", QStringLiteral("Cu&t the line"),
                       QKeySequence(Qt::CTRL | Qt::Key_X), [commands] {
                           commands->copy();
                           commands->selectAll();
                           commands->deleteSelected();
                       });
    edit->addAction(existing(parts, "copyPoints"));
    edit->addAction(existing(parts, "pastePoints"));
    QAction* remove = add(edit, parts, "deletePoints", QStringLiteral("&Delete"),
                          QKeySequence(Qt::Key_Delete), [commands] { commands->deleteSelected(); });
    QAction* all = add(edit, parts, "selectAllPoints", QStringLiteral("Select &all"),
                       QKeySequence(Qt::CTRL | Qt::Key_A), [commands] { commands->selectAll(); });
    // Keys that the history and the findings lists have meanings of their own for: the points'
    // only while the map has the keyboard (the menu entries work from anywhere).
    for (QAction* onTheMap : {cut, remove, all}) {
        // Qt measures this context from each widget that holds the action: with the window still
        // among them, the key would work over all its children, the lists included. The menu keeps
        // the action, so its entry is unaffected.
        parts.window->removeAction(onTheMap);
        parts.view->addAction(onTheMap);
        onTheMap->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    edit->addSeparator();
    edit->addAction(existing(parts, "newLine"));
    edit->addAction(existing(parts, "freehandMode"));
}

void addView(QMenuBar* bar, const Parts& parts) {
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    MapView* map = parts.view;
    // 0 is the view's own key, not a shortcut of the window: the number boxes take it typed.
    QAction* fit =
        view->addAction(QStringLiteral("&Fit the map area\t0"), map, [map] { map->fitMapArea(); });
    // Text after a tab is shown in the menu's column of keys without setting a shortcut.
    fit->setObjectName(QStringLiteral("fitMap"));
    add(view, parts, "zoomIn", QStringLiteral("Zoom &in"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
        [map] { map->zoomIn(); });
    add(view, parts, "zoomOut", QStringLiteral("Zoom &out"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
        [map] { map->zoomOut(); });
    view->addSeparator();
    QAction* reference = view->addAction(QStringLiteral("Add a &reference scenario…"), parts.window,
                                         [choose = parts.chooseReference] { choose(); });
    reference->setObjectName(QStringLiteral("addReference"));
    view->addSeparator();
    // The snap, as the status bar sets it.
    QMenu* snap = view->addMenu(QStringLiteral("&Snap"));
    snap->setObjectName(QStringLiteral("snapMenu"));
    auto* steps = new QActionGroup(snap);
    for (const int step : {1, 5, 10}) {
        QAction* each = snap->addAction(QStringLiteral("Step of &%1").arg(step));
        each->setObjectName(QStringLiteral("snapStep%1").arg(step));
        each->setCheckable(true);
        each->setChecked(step == 1);
        steps->addAction(each);
        // The snap's two halves are set together, so the one not touched is read afresh at the
        // click: with (1, true) in force, choosing 5 calls setSnap(5, true). triggered does not
        // follow setChecked, so a tick set from code leaves the snap alone.
        QObject::connect(each, &QAction::triggered, parts.window,
                         [parts, step] { parts.setSnap(step, parts.snap().second); });
    }
    snap->addSeparator();
    QAction* toPoints = snap->addAction(QStringLiteral("To the other lines' &points"));
    toPoints->setObjectName(QStringLiteral("snapToPoints"));
    toPoints->setCheckable(true);
    QObject::connect(toPoints, &QAction::triggered, parts.window,
                     [parts](bool on) { parts.setSnap(parts.snap().first, on); });
    QAction* grid = view->addAction(QStringLiteral("&Grid"));
    grid->setObjectName(QStringLiteral("showGrid"));
    grid->setCheckable(true);
    // Ticked before the connection is made, so building the menu does not call showGrid; the grid
    // is taken to be shown at the start. toggled, unlike triggered, also follows a tick set from
    // code.
    grid->setChecked(true);
    QObject::connect(grid, &QAction::toggled, parts.window,
                     [show = parts.showGrid](bool on) { show(on); });
    // The docks cannot be closed by a button of theirs, so their own toggle actions are
    // disabled: these show and hide them.
    const auto dockAction = [view](QDockWidget* dock, const QString& text, const char* name) {
        QAction* shown = view->addAction(text);
        shown->setObjectName(QLatin1String(name));
        shown->setCheckable(true);
        shown->setChecked(true);
        // Connected after the tick is set, so building the menu leaves the dock's visibility
        // alone.
        QObject::connect(shown, &QAction::toggled, dock, &QDockWidget::setVisible);
    };
    dockAction(parts.findings, QStringLiteral("F&indings"), "showFindings");
    dockAction(parts.history, QStringLiteral("Undo &history"), "showHistory");
}

void addGo(QMenuBar* bar, const Parts& parts) {
    QMenu* go = bar->addMenu(QStringLiteral("&Go"));
    go->setObjectName(QStringLiteral("goMenu"));
    QAction* next = add(go, parts, "nextScenario", QStringLiteral("&Next scenario"),
                        QKeySequence(Qt::Key_PageDown), [step = parts.step] { step(1); });
    QAction* previous = add(go, parts, "previousScenario", QStringLiteral("&Previous scenario"),
                            QKeySequence(Qt::Key_PageUp), [step = parts.step] { step(-1); });
    // The lists beside the map page through their rows with these keys: the steps' only while
    // the map has the keyboard.
    for (QAction* onTheMap : {next, previous}) {
        // Taken off the window as in addEdit: left there, Page Down and Page Up would step through
        // the campaign even while a list has the keyboard.
        parts.window->removeAction(onTheMap);
        parts.view->addAction(onTheMap);
        onTheMap->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
}

void addPicture(QMenuBar* bar, const Parts& parts) {
    QMenu* picture = bar->addMenu(QStringLiteral("&Picture"));
    picture->setObjectName(QStringLiteral("pictureMenu"));
    // Within the handler, choose is the captured function, not the action being declared under the
    // same name.
    QAction* choose = picture->addAction(QStringLiteral("&Choose…"), parts.window,
                                         [choose = parts.choosePicture] { choose(); });
    choose->setObjectName(QStringLiteral("choosePicture"));
    picture->addAction(existing(parts, "pictureMode"));
    picture->addAction(existing(parts, "traceMode"));
    // The picture's place goes beside it only when asked: nothing is written there otherwise.
    QAction* world = picture->addAction(QStringLiteral("&Write world file…"), parts.window,
                                        [write = parts.writeWorldFile] { write(); });
    world->setObjectName(QStringLiteral("writeWorldFile"));
    QMenu* opacity = picture->addMenu(QStringLiteral("&Opacity"));
    opacity->setObjectName(QStringLiteral("opacityMenu"));
    PictureLayer* layer = parts.picture;
    for (const int percent : {100, 75, 50, 25}) {
        // arg() replaces %1 alone and leaves the last percent sign: 75 gives "&75 %", with 7 as
        // its access key. The entries carry no tick, so they set an opacity without showing the
        // present one.
        QAction* each = opacity->addAction(QStringLiteral("&%1 %").arg(percent), layer,
                                           [layer, percent] { layer->setOpacity(percent); });
        each->setObjectName(QStringLiteral("opacity%1").arg(percent));
    }
}

void addHelp(QMenuBar* bar, const Parts& parts) {
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    help->addAction(existing(parts, "shortcuts"));
    // The version is read when the box opens, not when the menu is built.
    QAction* about = help->addAction(QStringLiteral("&About Korvane"), parts.window, [parts] {
        QMessageBox::about(
            parts.window, QStringLiteral("About Korvane"),
            QStringLiteral("Korvane %1\n\nEdits the front lines of a front-line file "
                           "(FRNTLINE.DAT).\nLicence: GNU GPL version 3 or later.")
                .arg(QCoreApplication::applicationVersion()));
    });
    about->setObjectName(QStringLiteral("about"));
}

}  // namespace

// To be called once a window: a second call would add the six menus again, and Qt triggers neither
// of two actions that share a key in one context. The order of the calls is the order on the bar.
void build(const Parts& parts) {
    QMenuBar* bar = parts.window->menuBar();
    bar->setObjectName(QStringLiteral("mapMenuBar"));
    addFile(bar, parts);
    addEdit(bar, parts);
    addView(bar, parts);
    addGo(bar, parts);
    addPicture(bar, parts);
    addHelp(bar, parts);
}

}  // namespace MapMenuBar
