#include "app/Windows.h"

#include <QPointer>

#include "dialogs/FileActions.h"
#include "dialogs/FileDialog.h"
#include "editor/Form1.h"
#include "frontline/Module1.h"
#include "preview/Form2.h"
#include "preview/PreviewDrawing.h"

namespace {

void connectModule(Module1& module) {
    module.drawPreview = [] { DrawPreview(); };
}

Module1& state() {
    static Module1 module = [] {
        Module1 fresh;
        connectModule(fresh);
        return fresh;
    }();
    return module;
}

template <class Window, int kWhich = 0>
QPointer<Window>& slot() {
    static QPointer<Window> window;
    return window;
}

constexpr int kOpen = 0;
constexpr int kSave = 1;

FileDialog& fileDialog(QPointer<FileDialog>& window, const FileDialogLayout& layout,
                       void (*okAction)(FileDialog&)) {
    if (!window) {
        window = new FileDialog(layout, &Windows::form1());
        window->okAction = okAction;
    }
    return *window;
}

}  // namespace

Module1& Windows::module() {
    return state();
}

Form1& Windows::form1() {
    QPointer<Form1>& window = slot<Form1>();
    if (!window) {
        window = new Form1(state());
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *window;
}

Form2& Windows::form2() {
    QPointer<Form2>& window = slot<Form2>();
    if (!window) {
        window = new Form2();
    }
    return *window;
}

FileDialog& Windows::dialog() {
    return fileDialog(slot<FileDialog, kOpen>(), FileDialogLayout::open(), LoadFrontLineFile);
}

FileDialog& Windows::Dialog1() {
    return fileDialog(slot<FileDialog, kSave>(), FileDialogLayout::save(), SaveFrontLineFile);
}

Form2* Windows::existingForm2() {
    return slot<Form2>().data();
}

FileDialog* Windows::existingDialog() {
    return slot<FileDialog, kOpen>().data();
}

FileDialog* Windows::existingDialog1() {
    return slot<FileDialog, kSave>().data();
}

void Windows::show(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

void Windows::reset() {
    delete slot<FileDialog, kOpen>().data();
    delete slot<FileDialog, kSave>().data();
    delete slot<Form2>().data();
    delete slot<Form1>().data();
    state() = Module1{};
    connectModule(state());
}
