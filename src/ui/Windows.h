#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "frontline/PointGrid.h"

class QWidget;
class Form1;
class Form2;
class FileDialog;
class Module1;
class QUndoStack;

// The program's shared state and its four windows, each of which exists at most once, reached
// by its name. Asking for a window that does not exist creates it, hidden; only showing it makes
// it visible. Declared here, where every window may include it, and defined in app/, the one
// place that knows every window.
class Windows {
  public:
    static Module1& module();

    static ::Form1& Form1();       // the editor
    static ::Form2& Form2();       // the preview
    static FileDialog& dialog();   // the open dialog
    static FileDialog& Dialog1();  // the save dialog

    // The end of a load, in the editor: the selector shows "1" with the focus, and line 1 is
    // current and shown.
    static void showLoadedFile();

    // Show a window, creating it first when needed; a shown one comes to the front.
    static void showPreview();
    static void showOpenDialog();
    static void showSaveDialog();

    // The map window, a fifth window beside the four: shown and brought to the front, with the
    // picture given under the lines when there is one. Ctrl+M in any window shows it.
    static void showMap(const QString& picture = {});

    // The editor's line switch, asked for by another window: another line chosen in the
    // selector. A commit that fails shows its message in the editor.
    static void chooseLine(int n);

    // A gesture of another window on the current line: its rows written into the grid as typed
    // and stored as Refresh stores them, as one step of the history.
    static void storeRows(const std::vector<std::pair<int, GridRow>>& rows);

    // The one history of changes to the table and the current line, from every window.
    static QUndoStack& history();

    // The front-line file last loaded or saved, and whether the table differs from what it held
    // then (empty and false before any).
    static void fileLoadedOrSaved(const QString& path);
    static QString lastFile();
    static bool differsFromLastFile();

    // Destroys every window and starts the shared state afresh (tests start from here).
    static void reset();
};
