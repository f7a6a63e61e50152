#pragma once

#include <functional>
#include <memory>

#include <QMainWindow>
#include <QStringList>
#include <QVariantMap>

#include "map/LayersPanel.h"
#include "map/PictureLayer.h"
#include "map/ReferenceLayer.h"
#include "session/Session.h"

class ConflictsPanel;
class FindingsPanel;
class QDockWidget;
class MapScene;
class MapStatusBar;
class MapView;
class FreehandTool;
class PictureTool;
class TraceTool;
class PointCommands;
class PointTool;
class Session;

// The map window: every line of the table over the map area (X 0 to 640, Y 0 to 320 grid units,
// as the preview draws them), the current line as the grid holds it, over a picture of the map
// when one is chosen; the undo history beside it and the findings below. A window of its own
// beside the four of the program's first design, which it leaves as they are. The frame that
// wires its parts: the scene, the view, the tools, the picture, the findings and the status bar,
// all following the session's announcements.
class MapWindow : public QMainWindow {
    Q_OBJECT
  public:
    // With a picture, it is read while the window is made.
    explicit MapWindow(Session& session, const QString& picture = QString());
    ~MapWindow() override;

    // Puts the picture under the lines, fitted to the map area, once it is read (on another
    // thread; pictureShown tells when). A file that cannot be read as a picture gets a message
    // and changes nothing.
    void setPicture(const QString& path);

    using Alignment = PictureLayer::Alignment;
    Alignment alignment() const;
    void setAlignment(Alignment alignment);

    // Another scenario's front-line file shown under the lines, dimmed, as a step of the
    // history; it stays in the scenario's map file. Named once: a second time changes nothing.
    void addReference(const QString& path);
    void removeReference(int index);
    void setReferenceShown(int index, bool shown);
    void setReferenceOpacity(int index, int percent);

    // The chosen point's row, or -1.
    int selectedRow() const;

    // A save asked for here: how far it has come (showSaveProgress, with the values of
    // FrontLineFile::saveOver's progress), and whether it wrote the file.
    void showSaveProgress(int value);
    void saveFinished(bool saved);

    // The files its File menu offers, newest first.
    void setRecentFiles(std::function<QStringList()> files) { m_recentFiles = std::move(files); }

    // Asked before the window closes, when set: whether it may (a merge asks about the
    // conflicts left and the work not saved, and ends the program with the window).
    void setCloseCheck(std::function<bool()> check) { m_closeCheck = std::move(check); }

    // The panels' sizes as the user left them, by name, for the first time the window is shown;
    // a panel with none gives the map most of the window.
    void keepPanelSizes(const QVariantMap& sizes) { m_keptPanels = sizes; }

  signals:
    void pictureShown(bool ok);
    // Held at the size it is read at: a large JPEG is shown first at a fraction of its size.
    void pictureComplete();
    // The File menu asks for what the editor does: its Open, a recent file loaded; Save (over
    // the file being worked on) and Save As (the save dialog).
    void openAsked();
    void saveAsked();
    void saveAsAsked();
    void openFileAsked(const QString& path);
    // Go > Next or Previous scenario: the campaign's scenario at `path`, loaded as a step from
    // the one being worked on.
    void stepAsked(const QString& path);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // A panel beside the map, as a dock of that name.
    QDockWidget* addPanel(const QString& title, const char* name, QWidget* panel,
                          Qt::DockWidgetArea area);
    void sizePanels();
    void addHistory();
    void addActions();
    void addFindings();
    void addLayers();
    void addConflicts();
    // The merge's conflicts as the session has them; the panel only while merging.
    void showConflicts();
    // The conflict in row `row` of the merge's list, its line current and all of it in view.
    void goToConflict(int row);
    void choosePicture();
    void chooseReference();
    // The references read again where their files changed, and drawn as the map has them.
    void followReferences();
    // Everything drawn again from the session: when the window is made, after a drag, on a
    // screen of another pixel ratio.
    void rebuild();
    // What one change the session announced touches, drawn again; the rest stays.
    void redraw(const Session::Event& event);
    // The backdrop, the findings, the status bar and the caption, as the work is now.
    void showTheRest();
    void showCaption();
    // The snap and the grid as the scenario's map has them.
    void showMapSettings();
    // The snap set, as a step of the history.
    void changeSnap(int step, bool toPoints);
    // F6 (1) and Shift+F6 (-1): the focus to the next or the previous pane.
    void stepPane(int by);
    // "FRNTLINE.DAT – ~/repo" for the file last loaded or saved.
    QString fileAndFolder() const;
    void goToFinding(int line, int row);
    // To the campaign's scenario `by` places on (1 the next, -1 the one before).
    void step(int by);

    Session& m_session;
    MapScene* m_scene = nullptr;
    MapView* m_view = nullptr;
    PictureLayer* m_picture = nullptr;
    std::unique_ptr<PictureTool> m_pictureTool;
    std::unique_ptr<PointCommands> m_commands;
    std::unique_ptr<PointTool> m_points;
    std::unique_ptr<TraceTool> m_trace;
    std::unique_ptr<FreehandTool> m_freehand;
    FindingsPanel* m_findings = nullptr;
    QDockWidget* m_findingsDock = nullptr;
    QDockWidget* m_historyDock = nullptr;
    LayersPanel* m_layers = nullptr;
    QDockWidget* m_layersDock = nullptr;
    ConflictsPanel* m_conflicts = nullptr;
    QDockWidget* m_conflictsDock = nullptr;
    std::function<QStringList()> m_recentFiles;
    std::function<bool()> m_closeCheck;
    MapStatusBar* m_status = nullptr;
    double m_drawnAtRatio = 1;  // the device pixel ratio the pens were made for
    bool m_followsScreen = false;
    QVariantMap m_keptPanels;
    bool m_panelsSized = false;
    bool m_stale = false;  // a change came during a drag: drawn when it ends
};
