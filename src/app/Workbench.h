#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "frontline/Result.h"
#include "ui/EditorActions.h"

class FileDialog;
class FileDrops;
class Form1;
class Form2;
class MapWindow;
class QWidget;
class RecentFiles;
class Session;

// The program's windows and the work they show, owned by one object that start-up makes: the
// session, the recent files and the five windows. Each window exists at most once, is made
// when first asked for, hidden, and shows only when shown; it is reached by its name through the
// workbench, which hands each window what it needs when it makes it. Destroying the workbench
// keeps the places of the windows still shown and ends them all.
class Workbench : public QObject, private EditorActions {
    Q_OBJECT
  public:
    Workbench();
    ~Workbench() override;
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    Session& session() { return *m_session; }

    ::Form1& Form1();        // the editor
    ::Form2& Form2();        // the preview
    FileDialog& dialog();    // the open dialog
    FileDialog& Dialog1();   // the save dialog
    MapWindow* map() const;  // the map window, while it exists

    // Show a window, making it first when needed; a shown one comes to the front. The preview,
    // which takes no keys, is made the active window only when `activate` says so.
    void showPreview(bool activate = true);
    void showOpenDialog();
    // The map window, shown and in front, with the picture given under the lines when there is
    // one. Ctrl+M in any window shows it.
    void showMap(const QString& picture = {});

    // A front-line file named outside the open dialog (the command line, a drop, a recent
    // file), loaded as the dialog's OK loads it, after the question when work would be lost;
    // the preview, line 1 and the selector with the focus after a load.
    void openFile(const QString& path);

    // korvane --merge BASE OURS THEIRS [-o MERGED]: the three versions merged in the map
    // window, which alone shows; Save writes `target`. Closing the window asks about the
    // conflicts left and the work not saved, and ends the program: with 0 once every conflict
    // is resolved and the file holds the work, else 1, so that git keeps the conflict. The
    // reason when the three cannot be read or merged point by point.
    Result<void> startMerge(const QString& base, const QString& ours, const QString& theirs,
                            const QString& target);

    // EditorActions, for the map's File menu too.
    void showPreviewAndOpenDialog() override;
    QWidget& showSaveDialog() override;
    bool saveWork(QWidget& over) override { return saveWork(over, {}); }
    bool saveWork(QWidget& over, const std::function<void(int)>& progress);

  signals:
    // The merge ended with this status, as the program is about to end with it.
    void mergeEnded(int status);

  private:
    // As openFile; a step through the campaign from the scenario at `leaving` when it is given.
    void open(const QString& path, const QString& leaving);
    void follow();
    void addMapShortcut(QWidget& window);
    void addRecentShortcut(::Form1& editor);
    void takeFileDrops(QWidget& window);
    FileDialog& fileDialog(QPointer<FileDialog>& window, bool open);
    QString whereTheWorkIs() const;
    // Whether the merge's window may close, asking first; once it may, the program ends.
    bool mayEndTheMerge();
    void endTheMerge();

    std::unique_ptr<Session> m_session;
    std::unique_ptr<RecentFiles> m_recent;
    // A QPointer turns null when its window is deleted (closing a dialog does).
    QPointer<::Form1> m_form1;
    QPointer<::Form2> m_form2;
    QPointer<FileDialog> m_dialog;
    QPointer<FileDialog> m_dialog1;
    QPointer<MapWindow> m_map;
    QPointer<FileDrops> m_drops;
    bool m_previewPlaceKept = false;  // until the preview is first shown at its kept place
};
