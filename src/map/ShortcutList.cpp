/*
 * Shows the map window's keys and gestures as a read-only table of two columns in a dialog. The
 * rows come from one constant array, and the table takes its size from it, so a new gesture needs
 * just a new entry there. The array is written by hand and bound to no key handling: a key changed
 * elsewhere must be changed here as well.
 */
#include "map/ShortcutList.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ShortcutList {

namespace {

// Both texts are UTF-8 literals, as some hold characters outside ASCII, such as the minus sign and
// the dash; they must be read with fromUtf8, not fromLatin1.
struct Entry {
    const char* keys;
    const char* what;
};

// Every key and gesture of the map window.
constexpr Entry kEntries[] = {
    {"Drag a point", "move it (or all the points chosen); the line follows"},
    {"Escape during a drag", "put everything back, no step"},
    {"Click a point", "choose it"},
    {"Shift+click a point", "choose one more, or one less"},
    {"Drag over the empty map", "choose the points in the band (Shift: add them)"},
    {"Shift+drag a segment", "move the whole line"},
    {"Double-click a segment", "insert a point there"},
    {"Ctrl+click", "add a point after the last one"},
    {"Click another line or its number", "make it current, as the selector does"},
    {"Right button", "a menu of the point, or of the map"},
    {"Del", "delete the points chosen"},
    {"Arrow keys", "move the points chosen a step of the snap (Shift: ten steps)"},
    {"Space", "show or hide the points chosen (held with a drag: pan)"},
    {"Tab, Shift+Tab", "choose the next, the previous point"},
    {"Ctrl+A", "choose all the points of the line"},
    {"Ctrl+C, Ctrl+V", "copy the line's points as text, paste points into it"},
    {"Ctrl+X", "cut the line: copy its points as text and delete them"},
    {"Ctrl+O", "open a file, as the editor's Open"},
    {"Ctrl+S", "save over the file loaded or last saved (no file yet: as Ctrl+Shift+S)"},
    {"Ctrl+Shift+S", "save as: the save dialog, in the folder of that file"},
    {"Ctrl+W", "close the map window"},
    {"Ctrl+N", "make the first empty line current"},
    {"PgDown, PgUp", "load the campaign's next, previous scenario; the one left shows under it"},
    {"Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y", "undo, redo"},
    {"P", "the picture mode: a drag moves the picture, Shift+drag scales it"},
    {"T", "trace a front: click inside two regions of the picture, or twice on a drawn line"},
    {"F", "draw a line freehand: drag"},
    {"F6, Shift+F6",
     "to the next, the previous pane: the map, the findings, the history, the "
     "status bar (Tab then goes through its controls)"},
    {"Enter, wheel, + and −, Escape",
     "a traced or drawn line: take it, more or fewer points, drop it"},
    {"Alt+drag, Alt+Shift+drag", "move, scale the picture in any mode"},
    {"Wheel", "zoom around the cursor"},
    {"Ctrl++, Ctrl+-", "zoom in, out around the middle"},
    {"Middle button, Space+drag", "pan"},
    {"0", "fit the map area"},
    {"Ctrl+M", "show the map window from any window"},
    {"F1", "this list"},
};

}  // namespace

// Each call builds a new dialog and returns at once, without waiting for it to be closed. The map
// stays usable beside the list.
void show(QWidget* window) {
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("mapShortcuts"));
    dialog->setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    // Nothing keeps a pointer to the dialog, so closing it must also delete it; the table, the
    // buttons and the layout go with it as its children.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* table = new QTableWidget(int(std::size(kEntries)), 2, dialog);
    table->setObjectName(QStringLiteral("shortcutTable"));
    table->setAccessibleName(QStringLiteral("Keys and gestures of the map"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Key or gesture"), QStringLiteral("What it does")});
    table->verticalHeader()->hide();
    // Items of a QTableWidget can be edited by default; this keeps the list for reading only.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < int(std::size(kEntries)); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(QString::fromUtf8(kEntries[i].keys)));
        // The table takes ownership of the items set into it.
        table->setItem(i, 1, new QTableWidgetItem(QString::fromUtf8(kEntries[i].what)));
    }
    // The widths are fitted once the texts are in, since an empty table would give only the
    // headers' widths. The last column then takes up the rest of the dialog.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // A Close button has the reject role, so a click on it arrives as rejected(), not accepted().
    // Going through close() is what sets off the deletion asked for above.
    QObject::connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    layout->addWidget(close);
    dialog->resize(620, 560);
    dialog->show();
}

}  // namespace ShortcutList
