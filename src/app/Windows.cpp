#include "ui/Windows.h"

#include <QPointer>

#include "dialogs/FileActions.h"
#include "dialogs/FileDialog.h"
#include "editor/Form1.h"
#include "frontline/Module1.h"
#include "preview/Form2.h"
#include "preview/PreviewDrawing.h"

namespace {

// The four windows; a QPointer turns null when its window is deleted (closing a dialog does).
QPointer<::Form1> g_form1;
QPointer<::Form2> g_form2;
QPointer<FileDialog> g_dialog;
QPointer<FileDialog> g_dialog1;

void connectModule(Module1& module) {
    // The preview draws the grid that has just been filled, as its "Show all lines" says.
    module.listen([](const PointGrid& grid) { DrawPreview(grid, grid.showAllLines()); });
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
        g_form1 = new ::Form1(module());
        g_form1->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *g_form1;
}

::Form2& Windows::Form2() {
    if (!g_form2) {
        g_form2 = new ::Form2();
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

void Windows::reset() {
    delete g_dialog.data();
    delete g_dialog1.data();
    delete g_form2.data();
    delete g_form1.data();
    state() = Module1{};
    connectModule(state());
}
