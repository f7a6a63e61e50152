/*
 * Puts the map's scene, view, tools, panels and status bar into one window and keeps them showing
 * what a shared session holds. A change to the map's settings takes a copy of them, alters it and
 * hands it to the session under a name; the session's changed signal then leads back here, where
 * scene, panels and caption are drawn from the session again. Opening, saving and stepping to
 * another scenario are asked for by signal and done elsewhere. A rebuild or redraw that comes
 * while a point is dragged is put off: the window is marked stale and rebuilt when the drag ends.
 */
#include "map/MapWindow.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QUndoStack>
#include <QWindow>

#include "frontline/Campaign.h"
#include "frontline/FileName.h"
#include "frontline/TableCheck.h"
#include "frontline/TypedPath.h"
#include "frontline/UnitConversion.h"
#include "map/ConflictsPanel.h"
#include "map/FindingsPanel.h"
#include "map/FreehandTool.h"
#include "map/HistoryList.h"
#include "map/MapMenuBar.h"
#include "map/MapScene.h"
#include "map/MapStatusBar.h"
#include "map/MapView.h"
#include "map/PictureTool.h"
#include "map/PointCommands.h"
#include "map/PointTool.h"
#include "map/ShortcutList.h"
#include "map/TraceTool.h"
#include "session/Session.h"
#include "ui/AccessibleRoles.h"
#include "ui/AppIcon.h"
#include "ui/ErrorBox.h"

// The order of construction matters. The status bar comes before the picture layer that reports to
// it, the tools before the mode actions that capture their pointers, and the panels before the
// session's handler, which writes to them. What changes in the session before that handler is
// connected is picked up by the calls at the end. The session is held by reference and must
// outlive the window.
MapWindow::MapWindow(Session& session, const QString& picture) : m_session(session) {
    setObjectName(QStringLiteral("Map"));
    setWindowTitle(QStringLiteral("Map"));
    AccessibleRoles::mark(this, QAccessible::Window);
    setWindowIcon(appIcon());
    // An accepted close deletes the window, so it must live on the heap, and pointers to it end
    // with the close. A close that closeEvent ignores deletes nothing.
    setAttribute(Qt::WA_DeleteOnClose);
    m_scene = new MapScene(this);
    m_view = new MapView(m_scene);
    m_view->setAccessibleName(QStringLiteral("Map of the front lines"));
    m_view->setAccessibleDescription(
        QStringLiteral("Drag a point to move it; the findings below list what the target "
                       "program will read"));
    // The window takes ownership of the view here. The tools refer to the view, but as members of
    // this class they are destroyed before the base class deletes its child widgets.
    setCentralWidget(m_view);
    m_status = new MapStatusBar(this);
    setStatusBar(m_status);

    m_picture = new PictureLayer(m_session, *m_scene, *this);
    connect(m_picture, &PictureLayer::status, m_status, &MapStatusBar::showText);
    connect(m_picture, &PictureLayer::shown, this, &MapWindow::pictureShown);
    connect(m_picture, &PictureLayer::complete, this, &MapWindow::pictureComplete);
    // Read on another thread while the rest of the window is made: the scenario's picture, or
    // the one asked for, which then becomes the scenario's.
    m_picture->follow(true);
    if (!picture.isEmpty()) {
        setPicture(picture);
    }
    m_pictureTool = std::make_unique<PictureTool>(*m_picture);
    // One set of commands serves the point, trace and freehand tools, so the snap that
    // showMapSettings sets on it reaches all three.
    m_commands = std::make_unique<PointCommands>(m_session, *m_view);
    m_points = std::make_unique<PointTool>(*m_commands, *m_view);
    m_trace = std::make_unique<TraceTool>(*m_commands, *m_view, *m_picture);
    m_freehand = std::make_unique<FreehandTool>(*m_commands, *m_view);
    connect(m_view, &MapView::toolSays, m_status, &MapStatusBar::showText);
    connect(m_view, &MapView::refused, m_status, &MapStatusBar::showRefusal);
    // The points' tool at first; the picture's takes an Alt and a drag in it too.
    m_view->setTool(m_points.get());
    m_view->lendAltDragsTo(m_pictureTool.get());
    // Connected after the first setTool, so this handler does not run for the tool the window
    // starts with, but for the changes after it.
    connect(m_view, &MapView::toolChanged, this, [this](MapTool* tool) {
        if (tool) {
            m_status->showText(tool->statusText());
        }
    });
    // The other half of the delay in rebuild and redraw. The callback has to come once dragging()
    // is false again, or rebuild would just mark the window stale a second time.
    m_points->whenADragEnds([this] {
        if (m_stale) {
            rebuild();
        }
    });
    // The backdrop is passed as changed whatever the scene thinks: an opacity or a placement can
    // alter the pixels while the list of items stays the same, and without the flag the view would
    // keep its old cached drawing.
    connect(m_picture, &PictureLayer::changed, this, [this] {
        m_status->showAlignment(m_picture->alignment());
        m_status->showOpacity(m_picture->opacity());
        // The picture lies under everything else: only the cached background is drawn again.
        m_scene->pictureChanged(m_picture->item());
        m_view->setBackdrop(m_scene->backdrop(), true);
    });
    connect(m_status, &MapStatusBar::opacityEdited, m_picture, &PictureLayer::setOpacity);
    connect(m_status, &MapStatusBar::alignmentEdited, m_picture, &PictureLayer::setPart);
    connect(m_status, &MapStatusBar::snapChanged, this,
            [this] { changeSnap(m_status->snapStep(), m_status->snapToPoints()); });
    connect(m_status, &MapStatusBar::pictureAsked, this, &MapWindow::choosePicture);
    connect(m_view, &MapView::cursorMoved, m_status, &MapStatusBar::showCursor);
    connect(m_view, &MapView::zoomChanged, m_status, &MapStatusBar::showZoom);
    // The scene gets pixels per unit, not the zoom, because zoom 1 means another scale at each
    // window size. The view emits zoomChanged on every fit, even when the zoom stays 1, so
    // resizing a fitted map comes through here as well.
    connect(m_view, &MapView::zoomChanged, this,
            [this] { m_scene->viewChanged(m_view->pixelsPerUnit()); });

    addHistory();
    addActions();
    addFindings();
    addLayers();
    addConflicts();
    // Built after the panels, since it is given the findings and history docks. The callbacks run
    // when called, not now, so the snap and the recent files are those of that moment; with no
    // provider set for the recent files the list is empty.
    MapMenuBar::build(
        {.window = this,
         .commands = m_commands.get(),
         .view = m_view,
         .picture = m_picture,
         .findings = m_findingsDock,
         .history = m_historyDock,
         .open = [this] { emit openAsked(); },
         .save = [this] { emit saveAsked(); },
         .saveAs = [this] { emit saveAsAsked(); },
         .recentFiles = [this] { return m_recentFiles ? m_recentFiles() : QStringList(); },
         .openFile = [this](const QString& path) { emit openFileAsked(path); },
         .choosePicture = [this] { choosePicture(); },
         .chooseReference = [this] { chooseReference(); },
         .step = [this](int by) { step(by); },
         .writeWorldFile = [this] { m_picture->writeWorldFile(); },
         .setSnap = [this](int step, bool toPoints) { changeSnap(step, toPoints); },
         .snap =
             [this] {
                 return std::pair{m_session.scenarioMap().snapStep,
                                  m_session.scenarioMap().snapToPoints};
             },
         .showGrid =
             [this](bool on) {
                 ScenarioMap map = m_session.scenarioMap();
                 map.gridShown = on;
                 m_session.changeMap(
                     map, on ? QStringLiteral("Show the grid") : QStringLiteral("Hide the grid"));
                 // Sets the menu's tick from the session again, so that it goes back if the
                 // session did not take the change.
                 showMapSettings();
             }});
    // The picture and the settings are followed before the redraw, which passes the picture's item
    // to the scene; the references and conflicts come after it. An event for the table alone
    // clears the save bar and redraws, but leaves the picture, the references and the conflicts as
    // they are.
    connect(&m_session, &Session::changed, this, [this](const Session::Event& event) {
        if (event.what & (Session::Change::Map | Session::Change::File)) {
            m_picture->follow(event.testFlag(Session::Change::File));
            showMapSettings();
        }
        if (event.testFlag(Session::Change::Table)) {
            m_status->showSaveProgress(0);  // the last save's bar no longer tells the truth
        }
        redraw(event);
        if (event.what & (Session::Change::Map | Session::Change::File)) {
            followReferences();
            showConflicts();
        }
    });
    resize(1100, 700);
    // The first showing is done by hand, as no session event has called for it. The fit comes
    // last, and its zoomChanged gives the scene its scale and the status bar its zoom.
    showMapSettings();
    rebuild();
    followReferences();
    showConflicts();
    m_view->fitMapArea();
}

// Defaulted here, where the headers of the tools and commands are included: a std::unique_ptr
// needs the complete type to destroy what it holds.
MapWindow::~MapWindow() = default;

// The object name is also the key under which sizePanels looks for the dock's kept size, so each
// dock needs its own, and renaming one loses the size kept for it. The dock takes ownership of the
// panel, which stepPane gets back through widget().
QDockWidget* MapWindow::addPanel(const QString& title, const char* name, QWidget* panel,
                                 Qt::DockWidgetArea area) {
    // No close button of its own: what shows it also hides it.
    auto* dock = new QDockWidget(title, this);
    dock->setObjectName(QLatin1String(name));
    dock->setWidget(panel);
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(area, dock);
    return dock;
}

// A window of 1100 by 700 gives side docks 1100 / 5 = 220 pixels of width and bottom docks 700 / 5
// = 140 of height; the clamps hold these to 150–300 and 100–220. Docks hidden or floating at that
// moment are passed over.
void MapWindow::sizePanels() {
    // As the user left them; else narrow beside the map and low under it, which keeps most of
    // the window, at any size it opens at, for the map.
    const int wide = std::clamp(width() / 5, 150, 300);
    const int high = std::clamp(height() / 5, 100, 220);
    for (QDockWidget* dock : findChildren<QDockWidget*>()) {
        if (!dock->isVisible() || dock->isFloating()) {
            continue;
        }
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        // A dock is sized in one direction: its width at the left or right, its height at the top
        // or bottom. The other one follows from the window.
        const Qt::Orientation across = area & (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea)
                                           ? Qt::Horizontal
                                           : Qt::Vertical;
        // A dock with no kept entry gives an invalid size here, which leaves the default standing.
        const QSize kept = m_keptPanels.value(dock->objectName()).toSize();
        int size = across == Qt::Horizontal ? wide : high;
        if (kept.isValid()) {
            size = across == Qt::Horizontal ? kept.width() : kept.height();
        }
        resizeDocks({dock}, {size}, across);
    }
}

void MapWindow::addHistory() {
    // One history for every window's changes; undo and redo here.
    QUndoStack& history = m_session.history();
    // The stack's own actions enable themselves and add the step's name to their text as the
    // history moves, so nothing here has to update them.
    QAction* undo = history.createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = history.createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Added to the window itself, so that the shortcuts work whether or not a menu or button shows
    // the actions.
    addAction(undo);
    addAction(redo);
    auto* steps = new HistoryList(history);
    steps->setObjectName(QStringLiteral("undoHistory"));
    steps->setAccessibleName(QStringLiteral("Undo history"));
    m_historyDock =
        addPanel(QStringLiteral("Undo history"), "undoDock", steps, Qt::RightDockWidgetArea);
}

void MapWindow::addActions() {
    // Makes an action, names it so that it can be found by name, and adds it to the window, which
    // makes its key work there. The slot's type is left open so that it may take the checked
    // state, as the modes do, or nothing.
    const auto action = [this](const char* name, const QString& text, const QKeySequence& key,
                               auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    // The current line's points as text, and back as one step.
    action("copyPoints", QStringLiteral("&Copy"), QKeySequence::Copy,
           [this] { m_commands->copy(); });
    action("pastePoints", QStringLiteral("&Paste"), QKeySequence::Paste,
           [this] { m_commands->paste(); });
    action("newLine", QStringLiteral("&New line"), QKeySequence(Qt::CTRL | Qt::Key_N),
           [this] { m_commands->newLine(); });
    // The modes: the mouse moves and scales the picture, traces a front from it, or draws one,
    // instead of acting on the points; one at a time, and none is the points' own.
    auto* modes = new QActionGroup(this);
    // Optional, so that triggering the checked mode again unchecks it. That sends
    // triggered(false), which is the way back to the points' tool.
    modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Going from one mode to another calls setTool once: the group unchecks the old action, which
    // emits toggled but not triggered, so just the new action's slot runs. The tool's pointer is
    // captured by value, as it has to last after this function returns.
    const auto modeAction = [&](const char* name, const QString& text, Qt::Key key, MapTool* tool,
                                const QString& tip) {
        QAction* a = action(name, text, QKeySequence(key),
                            [this, tool](bool on) { m_view->setTool(on ? tool : m_points.get()); });
        a->setCheckable(true);
        a->setToolTip(tip);
        modes->addAction(a);
        return a;
    };
    QAction* mode = modeAction(
        "pictureMode", QStringLiteral("Move the &picture"), Qt::Key_P, m_pictureTool.get(),
        QStringLiteral("Move the picture (P): a drag moves it, Shift and a drag scale it"));
    modeAction("traceMode", QStringLiteral("&Trace from the picture"), Qt::Key_T, m_trace.get(),
               QStringLiteral("Trace a front (T): click inside two regions of the picture, or on "
                              "a drawn line twice"));
    modeAction("freehandMode", QStringLiteral("Draw &freehand"), Qt::Key_F, m_freehand.get(),
               QStringLiteral("Draw a line freehand (F): drag"));
    m_status->addModeButton(mode);
    // F6 and Shift+F6: from pane to pane, as the desktop's keyboard guidelines have it.
    action("nextPane", QStringLiteral("Next pane"), QKeySequence(Qt::Key_F6),
           [this] { stepPane(1); });
    action("previousPane", QStringLiteral("Previous pane"), QKeySequence(Qt::SHIFT | Qt::Key_F6),
           [this] { stepPane(-1); });
    QAction* keys =
        action("shortcuts", QStringLiteral("&Keyboard shortcuts"),
               QKeySequence(QKeySequence::HelpContents), [this] { ShortcutList::show(this); });
    m_status->addHelpButton(keys);
}

void MapWindow::addFindings() {
    // What the target program will read, and what Save would not write, as the user works.
    m_findings = new FindingsPanel(this);
    connect(m_findings, &FindingsPanel::chosen, this, &MapWindow::goToFinding);
    m_findingsDock =
        addPanel(QStringLiteral("Findings"), "findingsDock", m_findings, Qt::BottomDockWidgetArea);
}

void MapWindow::addLayers() {
    m_layers = new LayersPanel(this);
    connect(m_layers, &LayersPanel::shownChanged, this, &MapWindow::setReferenceShown);
    connect(m_layers, &LayersPanel::opacityChanged, this, &MapWindow::setReferenceOpacity);
    connect(m_layers, &LayersPanel::removeAsked, this, &MapWindow::removeReference);
    connect(m_layers, &LayersPanel::pictureOpacityChanged, m_picture, &PictureLayer::setOpacity);
    connect(m_layers, &LayersPanel::pictureShownChanged, this, [this](bool shown) {
        ScenarioMap map = m_session.scenarioMap();
        map.pictureShown = shown;
        m_session.changeMap(
            map, shown ? QStringLiteral("Show the picture") : QStringLiteral("Hide the picture"));
    });
    // The placement goes with the picture, and shown returns to true, so that a picture chosen
    // later starts neither in the old one's place nor hidden. The name is read before the path is
    // cleared, for the step's text.
    connect(m_layers, &LayersPanel::pictureRemoveAsked, this, [this] {
        ScenarioMap map = m_session.scenarioMap();
        const QString name = QFileInfo(map.picture).fileName();
        map.picture.clear();
        map.place.reset();
        map.pictureShown = true;
        m_session.changeMap(map, QStringLiteral("Remove picture %1").arg(name));
    });
    // The onion skin is no part of the scenario: shown, faded or dropped without a step.
    const auto changeSkin = [this](const auto& change) {
        std::optional<ScenarioMap::Reference> skin = m_session.onionSkin();
        if (skin) {
            change(*skin);
            m_session.changeOnionSkin(skin);
        }
    };
    connect(m_layers, &LayersPanel::onionSkinShownChanged, this, [changeSkin](bool shown) {
        changeSkin([shown](ScenarioMap::Reference& skin) { skin.shown = shown; });
    });
    connect(m_layers, &LayersPanel::onionSkinOpacityChanged, this, [changeSkin](int percent) {
        changeSkin([percent](ScenarioMap::Reference& skin) { skin.opacity = percent; });
    });
    connect(m_layers, &LayersPanel::onionSkinRemoveAsked, this,
            [this] { m_session.changeOnionSkin(std::nullopt); });
    // Under the history, and only while something lies under the lines: the map keeps its room.
    m_layersDock =
        addPanel(QStringLiteral("Layers"), "layersDock", m_layers, Qt::RightDockWidgetArea);
    m_layersDock->hide();
}

void MapWindow::addConflicts() {
    m_conflicts = new ConflictsPanel(this);
    connect(m_conflicts, &ConflictsPanel::conflictChosen, this, &MapWindow::goToConflict);
    // Here k counts the conflicts that can be chosen, not all of them, and rows turns it into an
    // index in the full list: with rows 0, 2, 5, a k of 1 means conflict 2. Both lookups use at(),
    // which throws when out of range. The session's choose is given k itself, not the row.
    connect(m_conflicts, &ConflictsPanel::choiceAsked, this,
            [this](int k, FileMerge::Choice choice) {
                const std::vector<int> rows = m_session.choosable();
                // The conflict's text up to its first ": " names the place in the step's text: "A:
                // B: C" gives "A".
                const QString where = m_session.mergeConflicts()
                                          .at(std::size_t(rows.at(std::size_t(k))))
                                          .text()
                                          .section(QStringLiteral(": "), 0, 0);
                const QString what =
                    choice == FileMerge::Choice::Ours     ? QStringLiteral("Take ours")
                    : choice == FileMerge::Choice::Theirs ? QStringLiteral("Take theirs")
                    : choice == FileMerge::Choice::Both   ? QStringLiteral("Take both")
                                                          : QStringLiteral("Done by hand");
                m_session.choose(k, choice, QStringLiteral("%1 for %2").arg(what, where));
            });
    // Only while merging.
    m_conflictsDock =
        addPanel(QStringLiteral("Conflicts"), "mergeDock", m_conflicts, Qt::BottomDockWidgetArea);
    m_conflictsDock->hide();
}

// The session's handler calls this for changes of the map or the file, not of the table alone, so
// the count in the title moves with those events.
void MapWindow::showConflicts() {
    const bool merging = m_session.merging();
    m_conflictsDock->setVisible(merging);
    if (merging) {
        m_conflicts->showMerge(m_session);
        m_conflictsDock->setWindowTitle(
            QStringLiteral("Conflicts: %1 left").arg(m_session.conflictsLeft()));
    }
}

// Brings the view to a conflict over points; other kinds have no stretch of line to show and are
// left alone. The row is an index into the full list of conflicts, unlike the k of a choice.
void MapWindow::goToConflict(int row) {
    const std::vector<FileMerge::Conflict>& conflicts = m_session.mergeConflicts();
    if (row < 0 || row >= int(conflicts.size())) {
        return;
    }
    const FileMerge::Conflict& conflict = conflicts[std::size_t(row)];
    if (conflict.where != FileMerge::Conflict::Where::Points &&
        conflict.where != FileMerge::Conflict::Where::TooManyPoints) {
        return;
    }
    if (conflict.line + 1 != m_session.module().currentLine &&
        !m_session.chooseLine(conflict.line + 1)) {
        return;
    }
    // The stretch as each version has it, and the base points on either side of it.
    QRectF area;
    // Each point becomes a tiny rectangle, because QRectF::united leaves out a null one and a bare
    // point would be lost. A single point ends up as an area 0.01 wide, which showArea widens by
    // 20 on each side to 40.01, for a zoom of 320 / 40.01, just under 8.
    const auto add = [&area](QPointF at) {
        const QRectF spot(at, QSizeF(0.01, 0.01));
        area = area.isNull() ? spot : area.united(spot);
    };
    for (const LineMerge::Line* points :
         {&conflict.clash.base, &conflict.clash.ours, &conflict.clash.theirs}) {
        // These points are in the file's units and have to be converted to the grid's; the base
        // table's cells below are used as they are.
        for (const LineMerge::Point& p : *points) {
            add(QPointF(UnitConversion::FileToGridX(p.fileX),
                        UnitConversion::FileToGridY(p.fileY)));
        }
    }
    const FrontLineTable& base = m_session.mergeVersion(0);
    // The stretch runs from clash.from up to but not including clash.to: from 3 to 5 covers rows 3
    // and 4, with neighbours 2 and 5. At either end of the line a neighbour falls outside the
    // table and is skipped, as is an empty cell.
    for (const int k : {conflict.clash.from - 1, conflict.clash.to}) {
        if (k >= 0 && k < PointGrid::kRows && !base.at(conflict.line, k).isEmpty()) {
            add(QPointF(base.at(conflict.line, k).x, base.at(conflict.line, k).y));
        }
    }
    // When no version has a point there and both neighbours are missing, the view is not moved.
    if (!area.isNull()) {
        m_view->showArea(area);
    }
}

void MapWindow::closeEvent(QCloseEvent* event) {
    // Without a check set the window simply closes. A check that returns false keeps it open.
    if (m_closeCheck && !m_closeCheck()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MapWindow::choosePicture() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Picture of the map"), QFileInfo(m_picture->path()).absolutePath(),
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff);;"
                       "All files (*)"));
    // A cancelled dialog returns an empty path, and the present picture stays.
    if (!path.isEmpty()) {
        setPicture(path);
    }
}

void MapWindow::chooseReference() {
    const QString folder = QFileInfo(TypedPath::absolute(m_session.lastFile())).absolutePath();
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Add a reference scenario"), folder,
        QStringLiteral("Front-line files (*.dat *.DAT);;All files (*)"));
    if (!path.isEmpty()) {
        addReference(path);
    }
}

void MapWindow::addReference(const QString& path) {
    ScenarioMap map = m_session.scenarioMap();
    // The path is made absolute and cleaned before it is compared and stored, so that two
    // spellings such as maps/../a.dat and a.dat count as one. A reference already listed returns
    // early and leaves no step in the history.
    const QString absolute = QDir::cleanPath(TypedPath::absolute(path));
    for (const ScenarioMap::Reference& reference : map.references) {
        if (reference.path == absolute) {
            return;
        }
    }
    map.references.push_back({absolute});
    m_session.changeMap(map, QStringLiteral("Add reference %1").arg(Campaign::nameOf(absolute)));
}

void MapWindow::removeReference(int index) {
    ScenarioMap map = m_session.scenarioMap();
    if (index < 0 || index >= int(map.references.size())) {
        return;
    }
    // Read before the erase, after which the same index would stand for the next reference or for
    // none.
    const QString name = Campaign::nameOf(map.references[std::size_t(index)].path);
    map.references.erase(map.references.begin() + index);
    m_session.changeMap(map, QStringLiteral("Remove reference %1").arg(name));
}

// The index is the reference's place in the session's list, checked again here since the list may
// have changed since the panel was filled. Asking for a place that does not exist changes nothing.
void MapWindow::setReferenceShown(int index, bool shown) {
    ScenarioMap map = m_session.scenarioMap();
    if (index < 0 || index >= int(map.references.size())) {
        return;
    }
    ScenarioMap::Reference& reference = map.references[std::size_t(index)];
    reference.shown = shown;
    m_session.changeMap(map, QStringLiteral("%1 reference %2")
                                 .arg(shown ? QStringLiteral("Show") : QStringLiteral("Hide"),
                                      Campaign::nameOf(reference.path)));
}

void MapWindow::setReferenceOpacity(int index, int percent) {
    ScenarioMap map = m_session.scenarioMap();
    if (index < 0 || index >= int(map.references.size())) {
        return;
    }
    ScenarioMap::Reference& reference = map.references[std::size_t(index)];
    reference.opacity = std::clamp(percent, 0, 100);
    // The steps of one spin of the box are one step.
    constexpr int kOpacityMerge = 200;
    // The last argument tells the session which steps may merge. Adding the index keeps the
    // references apart: spinning the first uses 200 and the fourth 203, so going from one to the
    // other starts a new step.
    m_session.changeMap(map,
                        QStringLiteral("Reference %1 opacity %2 %")
                            .arg(Campaign::nameOf(reference.path))
                            .arg(reference.opacity),
                        kOpacityMerge + index);
}

// Shows the layers panel while there is a skin, a reference or a picture, and gives the scene the
// references to draw. It runs after map and file changes and whenever the window becomes active,
// so it must be fit to run with nothing changed.
void MapWindow::followReferences() {
    const std::optional<ScenarioMap::Reference> skin = ReferenceLayer::onionSkinOf(m_session);
    m_layers->showMap(m_session.scenarioMap(), skin);
    m_layersDock->setVisible(skin || !m_session.scenarioMap().references.empty() ||
                             !m_session.scenarioMap().picture.isEmpty());
    m_scene->setReferences(ReferenceLayer::shownOf(m_session), m_picture->item());
    // Comes right after the scene's update: the view keeps plain pointers to the backdrop's items
    // and hides them from the scene's own drawing, so it needs the new list before the next paint.
    // The flag spares drawing the cached picture again when nothing differs.
    m_view->setBackdrop(m_scene->backdrop(), m_scene->backdropChanged());
}

void MapWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Back from another program: a reference scenario changed there is read again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        followReferences();
    }
}

void MapWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A show event comes each time the window is shown again, so the flag keeps later ones from
    // undoing sizes the user has set since.
    if (!m_panelsSized) {
        m_panelsSized = true;
        // Once the window is laid out: before, the docks take their own sizes again.
        QMetaObject::invokeMethod(
            this, [this] { sizePanels(); }, Qt::QueuedConnection);
    }
    // Moved to a screen of another ratio, the pens are made again for it (Qt 6.4 sends the
    // widgets no event for that).
    if (!m_followsScreen && windowHandle()) {
        m_followsScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] {
            if (m_view->devicePixelRatioF() != m_drawnAtRatio) {
                rebuild();
            }
        });
    }
    // The constructor drew before the window was on its screen. If the ratio it used, say 1, turns
    // out to be 1.5 here, everything is drawn again.
    if (m_view->devicePixelRatioF() != m_drawnAtRatio) {
        rebuild();
    }
}

void MapWindow::changeSnap(int step, bool toPoints) {
    ScenarioMap map = m_session.scenarioMap();
    // One name for the step, though both settings may differ: a new step size wins, so going from
    // 5 to 10 is called "Snap to 10" whatever toPoints says.
    const QString name = step != map.snapStep ? QStringLiteral("Snap to %1").arg(step)
                         : toPoints           ? QStringLiteral("Snap to the other lines' points")
                                              : QStringLiteral("Snap to the step only");
    map.snapStep = step;
    map.snapToPoints = toPoints;
    m_session.changeMap(map, name);
    showMapSettings();  // as the map has them, also when the change was not taken
}

void MapWindow::stepPane(int by) {
    // The map, the findings, the history and the status bar, as the desktop's F6 goes round
    // the panes of a window; a hidden one is passed by.
    std::vector<QWidget*> panes{m_view};
    for (QDockWidget* dock : {m_findingsDock, m_historyDock}) {
        if (dock && dock->isVisible()) {
            panes.push_back(dock->widget());
        }
    }
    panes.push_back(m_status);
    QWidget* focus = QApplication::focusWidget();
    // With the focus in none of the panes the count starts from the map, so F6 goes to the pane
    // after it.
    int at = 0;
    for (std::size_t i = 0; i < panes.size(); ++i) {
        if (focus && (panes[i] == focus || panes[i]->isAncestorOf(focus))) {
            at = int(i);
        }
    }
    const int n = int(panes.size());
    // The remainder of a negative number is negative in C++, so n is added before the second one:
    // from the map, with four panes, a step of -1 gives (-1 + 4) % 4 = 3, the status bar.
    QWidget* pane = panes[std::size_t(((at + by) % n + n) % n)];
    // Its first control that Tab reaches.
    QWidget* target = pane;
    // The focus chain is a ring through the whole window, not just this pane, so each widget is
    // tested for being inside it, and the walk ends when it comes round to the pane. If nothing
    // there takes Tab, the pane itself gets the focus.
    for (QWidget* w = pane; w; w = w->nextInFocusChain()) {
        if ((w == pane || pane->isAncestorOf(w)) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            target = w;
            break;
        }
        if (w->nextInFocusChain() == pane) {
            break;
        }
    }
    target->setFocus(Qt::TabFocusReason);
}

// Carries the session's settings to the widgets, the commands and the view, and writes nothing
// back, so it can be called at any time to put right a control that ran ahead of the session.
void MapWindow::showMapSettings() {
    const ScenarioMap& map = m_session.scenarioMap();
    m_status->showSnap(map.snapStep, map.snapToPoints);
    m_commands->setSnap(map.snapStep, map.snapToPoints);
    m_view->setGridStep(map.snapStep);
    m_view->setGridShown(map.gridShown);
    if (auto* grid = findChild<QAction*>(QStringLiteral("showGrid"))) {
        // Blocked because setChecked emits toggled, which a listener could take for the user's own
        // click and send to the session as a new change.
        const QSignalBlocker quiet(grid);
        grid->setChecked(map.gridShown);
    }
    // Each action is set by itself, so a step such as 7, which matches none of them, asks for all
    // three to be unticked.
    for (const int step : {1, 5, 10}) {
        if (auto* a = findChild<QAction*>(QStringLiteral("snapStep%1").arg(step))) {
            const QSignalBlocker quiet(a);
            a->setChecked(map.snapStep == step);
        }
    }
    if (auto* toPoints = findChild<QAction*>(QStringLiteral("snapToPoints"))) {
        const QSignalBlocker quiet(toPoints);
        toPoints->setChecked(map.snapToPoints);
    }
}

void MapWindow::rebuild() {
    if (m_points->dragging()) {
        m_stale = true;  // the dragged point's item stays until the drag ends
        return;
    }
    m_stale = false;
    // Kept so that redraw, showEvent and the screen's signal can tell whether the scene still fits
    // the view's pixel ratio.
    m_drawnAtRatio = m_view->devicePixelRatioF();
    m_scene->rebuild(m_session, m_drawnAtRatio, m_picture->item());
    showTheRest();
}

void MapWindow::redraw(const Session::Event& event) {
    if (m_points->dragging()) {
        m_stale = true;  // the dragged point's item stays until the drag ends
        return;
    }
    // An event skipped during a drag is not kept, so updating the scene with the present one alone
    // would miss what the earlier one changed. A stale scene is therefore rebuilt whole, as is one
    // drawn for another ratio.
    if (m_stale || m_view->devicePixelRatioF() != m_drawnAtRatio) {
        rebuild();
        return;
    }
    m_scene->update(m_session, event, m_picture->item());
    showTheRest();
}

// What both rebuild and redraw finish with. Neither gets here during a drag, so the findings, the
// status bar and the caption also wait for its end.
void MapWindow::showTheRest() {
    m_view->setBackdrop(m_scene->backdrop(), m_scene->backdropChanged());
    m_findings->list(m_session.findings());
    m_status->showUnstored(TableCheck::hasUnstoredEdits(m_session.findings()));
    m_status->showChangedOnDisk(m_session.fileChangedOnDisk());
    m_status->showSelected(m_session.selectedRows(), m_session.module().currentLine);
    showCaption();
}

QString MapWindow::fileAndFolder() const {
    const QString file = TypedPath::absolute(m_session.lastFile());
    // The three texts go in with one call of arg, which fills the markers in a single pass: a file
    // name that itself contains %2 is left as it is. For /maps/a.dat the last slash is at 5, and
    // mid(6) gives a.dat.
    return QStringLiteral("%1%2 – %3")
        .arg(FileName::shown(file.mid(file.lastIndexOf(u'/') + 1)),
             m_session.lastFileIsNew() ? QStringLiteral(" (new)") : QString(),
             FileName::shown(TypedPath::shown(TypedPath::folderOf(file), QDir::homePath())));
}

void MapWindow::showCaption() {
    // The file last loaded or saved and its folder, with * while the table differs from it;
    // in front, the scenario's place once its campaign is known.
    const int place = m_session.placeInCampaign();
    // The place counts from 0 and is negative while unknown; the caption counts from 1, so place 0
    // in a campaign of 12 reads "1 of 12".
    const QString scenario = place < 0
                                 ? QString()
                                 : QStringLiteral("%1 – %2 of %3 – ")
                                       .arg(FileName::shown(Campaign::nameOf(m_session.lastFile())))
                                       .arg(place + 1)
                                       .arg(m_session.campaign().size());
    setWindowTitle(
        m_session.lastFile().isEmpty()
            ? QStringLiteral("Map")
            : QStringLiteral("Map – %1%2%3")
                  .arg(scenario, fileAndFolder(),
                       m_session.differsFromLastFile() ? QStringLiteral(" *") : QString()));
}

// Looks the campaign up first, so that the place and the list are current, then asks for the
// neighbour by signal without loading it. At place 11 of 12, a step of 1 gives 12, which is past
// the end, and the status bar says so instead.
void MapWindow::step(int by) {
    m_session.findCampaign();
    const int place = m_session.placeInCampaign();
    const std::vector<QString>& campaign = m_session.campaign();
    if (place < 0) {
        m_status->showText(
            QStringLiteral("Load a scenario first: its campaign is the folders "
                           "beside its own"));
        return;
    }
    const int to = place + by;
    if (to < 0 || to >= int(campaign.size())) {
        m_status->showText(QStringLiteral("%1 is the %2 scenario of the campaign")
                               .arg(FileName::shown(Campaign::nameOf(m_session.lastFile())),
                                    by > 0 ? QStringLiteral("last") : QStringLiteral("first")));
        return;
    }
    emit stepAsked(campaign[std::size_t(to)]);
}

void MapWindow::showSaveProgress(int value) {
    m_status->showSaveProgress(value);
}

// A failed save empties the progress bar. A successful one leaves it as it stands, until the next
// change of the table sets it to 0.
void MapWindow::saveFinished(bool saved) {
    if (!saved) {
        m_status->showSaveProgress(0);
        return;
    }
    const QString file = TypedPath::absolute(m_session.lastFile());
    m_status->showText(
        QStringLiteral("Saved %1 in %2")
            .arg(FileName::shown(file.mid(file.lastIndexOf(u'/') + 1)),
                 FileName::shown(TypedPath::shown(TypedPath::folderOf(file), QDir::homePath()))));
}

void MapWindow::goToFinding(int line, int row) {
    if (line == 0) {
        return;  // the file as a whole: no place on the map
    }
    if (line != m_session.module().currentLine && !m_session.chooseLine(line)) {
        return;  // the commit refused, and the editor said why
    }
    // The row belongs to the line made current above, so the line has to be chosen first. A
    // negative row means the finding concerns the line as a whole, and the selection is left
    // alone.
    if (row >= 0) {
        m_session.select(row);
    }
}

void MapWindow::setPicture(const QString& path) {
    m_picture->setPicture(path);
}

MapWindow::Alignment MapWindow::alignment() const {
    return m_picture->alignment();
}

void MapWindow::setAlignment(Alignment alignment) {
    m_picture->setAlignment(alignment);
}

int MapWindow::selectedRow() const {
    return m_session.selected();
}
