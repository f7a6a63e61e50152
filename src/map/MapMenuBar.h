#pragma once

#include <functional>
#include <utility>

#include <QString>
#include <QStringList>

class MapView;
class PictureLayer;
class PointCommands;
class QDockWidget;
class QMainWindow;

// The map window's menu bar, as a Qt program has one: File, Edit, View, Go, Picture and Help, each
// entry with its standard key where there is one. Entries that the window already has as
// actions (undo, redo, copy, paste, the picture mode, the list of keys) are those actions, so
// that each key has one owner.
namespace MapMenuBar {

struct Parts {
    QMainWindow* window = nullptr;
    PointCommands* commands = nullptr;
    MapView* view = nullptr;
    PictureLayer* picture = nullptr;
    QDockWidget* findings = nullptr;
    QDockWidget* history = nullptr;
    std::function<void()> open;                    // the editor's Open
    std::function<void()> save;                    // over the file being worked on
    std::function<void()> saveAs;                  // the save dialog
    std::function<QStringList()> recentFiles;      // newest first
    std::function<void(const QString&)> openFile;  // one of them
    std::function<void()> choosePicture;
    std::function<void()> chooseReference;
    std::function<void(int)> step;  // through the campaign: 1 on, -1 back
    std::function<void()> writeWorldFile;
    std::function<void(int, bool)> setSnap;      // the step, and to the other lines' points
    std::function<std::pair<int, bool>()> snap;  // as the map has it now
    std::function<void(bool)> showGrid;
};

void build(const Parts& parts);

}  // namespace MapMenuBar
