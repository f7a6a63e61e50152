#include "app/Windows.h"

#include <QPointer>

#include "editor/Form1.h"
#include "frontline/Module1.h"
#include "preview/Form2.h"
#include "preview/PreviewDrawing.h"

namespace {

Module1& state() {
    static Module1 module;
    return module;
}

template <class Window>
QPointer<Window>& slot() {
    static QPointer<Window> window;
    return window;
}

void connectModule(Module1& module) {
    module.drawPreview = [] { DrawPreview(); };
}

}  // namespace

Module1& Windows::module() {
    return state();
}

Form1& Windows::form1() {
    QPointer<Form1>& window = slot<Form1>();
    if (!window) {
        connectModule(state());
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

Form2* Windows::existingForm2() {
    return slot<Form2>().data();
}

void Windows::show(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

void Windows::reset() {
    delete slot<Form2>().data();
    delete slot<Form1>().data();
    state() = Module1{};
    connectModule(state());
}
