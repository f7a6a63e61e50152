#include "ui/Windows.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <memory>

#include "app/TableHistory.h"
#include "dialogs/FileActions.h"
#include "dialogs/FileDialog.h"
#include "editor/Form1.h"
#include "frontline/Module1.h"
#include "map/MapWindow.h"
#include "preview/Form2.h"
#include "preview/PreviewDrawing.h"
#include "ui/AccessibleRoles.h"

namespace {

// The four windows; a QPointer turns null when its window is deleted (closing a dialog does).
QPointer<::Form1> g_form1;
QPointer<::Form2> g_form2;
QPointer<FileDialog> g_dialog;
QPointer<FileDialog> g_dialog1;
QPointer<MapWindow> g_map;
std::unique_ptr<TableHistory> g_history;
QString g_lastFile;
bool g_storingRows = false;  // another window's gesture is being written into the grid
FrontLineTable g_lastFileTable;

TableHistory& tableHistory();

// Ctrl+M shows the map from any window: a shortcut added to each, no control of theirs changed.
void addMapShortcut(QWidget* window) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [] { Windows::showMap(); });
}

void connectModule(Module1& module) {
    // The preview draws the grid that has just been filled, as its "Show all lines" says; the
    // map, where it is open, draws every line again.
    module.listen([](const PointGrid& grid) { DrawPreview(grid, grid.showAllLines()); });
    module.listen([](const PointGrid&) {
        if (g_map) {
            g_map->refresh();
        }
    });
    module.listen([](const PointGrid& grid) { tableHistory().changed(grid); });
}

// The grid put back as a step left it: the line shown again, the typed rows typed again.
void restore(const TableHistory::State& state) {
    ::Form1& editor = Windows::Form1();
    editor.showCurrentLine();
    for (int i = 0; i < PointGrid::kRows; ++i) {
        if (editor.row(i) != state.grid[i]) {
            editor.editRow(i, state.grid[i]);
        }
    }
    if (g_map) {
        g_map->refresh();
    }
}

Module1& state();

TableHistory& tableHistory() {
    if (!g_history) {
        g_history = std::make_unique<TableHistory>(state(), restore);
    }
    return *g_history;
}

Module1& state() {
    static Module1 module = [] {
        Module1 fresh;
        connectModule(fresh);
        return fresh;
    }();
    return module;
}

FileDialog& fileDialog(QPointer<FileDialog>& window, const FileDialogLayout& layout,
                       void (*okAction)(FileDialog&)) {
    if (!window) {
        window = new FileDialog(layout, &Windows::Form1());
        window->okAction = okAction;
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

Module1& Windows::module() {
    return state();
}

::Form1& Windows::Form1() {
    if (!g_form1) {
        // The history starts from the table as it is before anything can change it, so that
        // the first change (a first load) is a step too.
        tableHistory();
        AccessibleRoles::install();
        g_form1 = new ::Form1(module());
        g_form1->setAttribute(Qt::WA_DeleteOnClose);
        addMapShortcut(g_form1);
        // The map follows the grid while the user types.
        QObject::connect(g_form1, &::Form1::rowsEdited, [] {
            if (g_storingRows) {
                return;
            }
            tableHistory().typed(*g_form1);
            if (g_map) {
                g_map->refresh();
            }
        });
    }
    return *g_form1;
}

::Form2& Windows::Form2() {
    if (!g_form2) {
        g_form2 = new ::Form2();
        addMapShortcut(g_form2);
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

void Windows::showPreview() {
    show(Form2());
}

void Windows::showOpenDialog() {
    show(dialog());
}

void Windows::showSaveDialog() {
    show(Dialog1());
}

void Windows::showMap(const QString& picture) {
    if (!g_map) {
        g_map = new MapWindow(module(), Form1());
        addMapShortcut(g_map);
    }
    show(*g_map);
    if (!g_lastFile.isEmpty()) {
        g_map->fileShown(g_lastFile);
    }
    if (!picture.isEmpty()) {
        g_map->setPicture(picture);
    }
}

void Windows::storeRows(const std::vector<std::pair<int, GridRow>>& rows) {
    ::Form1& editor = Form1();
    // The gesture's rows are no typing: they belong to the step they make, and the map is drawn
    // once the gesture is stored, not at every field of it. A commit that fails announces
    // nothing, so the map then shows the rows left in the grid.
    g_storingRows = true;
    for (const auto& [i, row] : rows) {
        editor.editRow(i, row);
    }
    g_storingRows = false;
    editor.cb_refresh_click();
    if (g_map) {
        g_map->refresh();
    }
}

void Windows::chooseLine(int n) {
    Form1().chooseLine(n);
}

void Windows::fileLoadedOrSaved(const QString& path) {
    g_lastFile = path;
    g_lastFileTable = module().table;
    if (g_map) {
        g_map->fileShown(path);
        g_map->refresh();
    }
}

QString Windows::lastFile() {
    return g_lastFile;
}

bool Windows::differsFromLastFile() {
    return !g_lastFile.isEmpty() && module().table != g_lastFileTable;
}

QUndoStack& Windows::history() {
    return tableHistory().stack();
}

void Windows::reset() {
    delete g_map.data();
    delete g_dialog.data();
    delete g_dialog1.data();
    delete g_form2.data();
    delete g_form1.data();
    g_history.reset();
    g_lastFile.clear();
    state() = Module1{};
    connectModule(state());
}
