/*
 * Loads at once if mayLoseWork returns true; otherwise only the closure it was given can load. The
 * path is captured by value, so the closure outlives this call.
 */
#include "app/FileOpening.h"

#include "dialogs/FileActions.h"
#include "editor/Form1.h"
#include "ui/Windows.h"

namespace FileOpening {

void open(const QString& path) {
    const auto load = [path] {
        if (LoadFrontLineFileNamed(&Windows::Form1(), Windows::session(), path)) {
            Windows::showPreview();
            Windows::showLoadedFile();
        }
    };
    if (Windows::Form1().mayLoseWork(load)) {
        load();
    }
}

}  // namespace FileOpening
