#pragma once

#include <functional>

#include <QString>

class QWidget;
class Form1;
class Form2;
class FileDialog;
class Session;

// The program's windows, each of which exists at most once, reached by its name. Asking for a
// window that does not exist creates it, hidden; only showing it makes it visible. Declared
// here, where every window may include it, and defined in app/, the one place that knows every
// window. The work itself belongs to the session that the windows are made with.
class Windows {
  public:
    static ::Form1& Form1();       // the editor
    static ::Form2& Form2();       // the preview
    static FileDialog& dialog();   // the open dialog
    static FileDialog& Dialog1();  // the save dialog

    // The end of a load, in the editor: the selector shows "1" with the focus.
    static void showLoadedFile();

    // Show a window, creating it first when needed; a shown one comes to the front. The
    // preview, which takes no keys, is made the active window only when `activate` says so.
    static void showPreview(bool activate = true);
    static void showOpenDialog();
    static QWidget& showSaveDialog();

    // Ctrl+S: the work written straight over the file it was loaded from or last saved to (or
    // the name a new scenario was started under), through the save dialog's own save, the
    // progress given to `progress`, every question and message shown over `over`. With no such
    // file yet, the save dialog instead, as Save As. True when the file was written.
    static bool saveWork(QWidget& over, const std::function<void(int)>& progress = {});

    // The map window, a fifth window beside the four: shown and brought to the front, with the
    // picture given under the lines when there is one. Ctrl+M in any window shows it.
    static void showMap(const QString& picture = {});

    // The session the windows are made with, for start-up and tests.
    static Session& session();

    // Destroys every window and starts with a fresh session (tests start from here).
    static void reset();
};
