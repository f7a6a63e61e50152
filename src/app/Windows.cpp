#include "app/Windows.h"

#include <QPointer>

#include "editor/Form1.h"
#include "frontline/Module1.h"

namespace {

Module1& state() {
    static Module1 module;
    return module;
}

QPointer<Form1>& form1Slot() {
    static QPointer<Form1> window;
    return window;
}

void connectModule(Module1& module) { module.drawPreview = nullptr; }

}  // namespace

Module1& Windows::module() { return state(); }

Form1& Windows::form1() {
    QPointer<Form1>& slot = form1Slot();
    if (!slot) {
        connectModule(state());
        slot = new Form1(state());
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *slot;
}

void Windows::reset() {
    delete form1Slot().data();
    state() = Module1{};
    connectModule(state());
}
