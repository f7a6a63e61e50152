#pragma once
// The program as the tests and the benchmarks drive it: one workbench, made when first asked for
// and ended by reset(), as start-up makes it and its end ends it; reached here by the names the
// program's windows have (the program itself holds no such global: main owns its workbench).
#include <memory>

#include <QString>

#include "app/FileOpening.h"
#include "app/Workbench.h"
#include "dialogs/FileDialog.h"
#include "editor/Form1.h"
#include "map/MapWindow.h"
#include "preview/Form2.h"
#include "session/Session.h"

namespace Windows {

inline std::unique_ptr<Workbench>& held() {
    static std::unique_ptr<Workbench> bench;
    return bench;
}
inline Workbench& bench() {
    if (!held()) {
        held() = std::make_unique<Workbench>();
    }
    return *held();
}
inline ::Form1& Form1() {
    return bench().Form1();
}
inline ::Form2& Form2() {
    return bench().Form2();
}
inline FileDialog& dialog() {
    return bench().dialog();
}
inline FileDialog& Dialog1() {
    return bench().Dialog1();
}
inline Session& session() {
    return bench().session();
}
inline void showMap(const QString& picture = {}) {
    bench().showMap(picture);
}
inline void showPreview(bool activate = true) {
    bench().showPreview(activate);
}
inline void showOpenDialog() {
    bench().showOpenDialog();
}
// Every window ended and the work with them; the next window asked for starts afresh.
inline void reset() {
    held().reset();
}

}  // namespace Windows

// A file named from outside the dialogs, as the command line, a drop or a recent file names it.
namespace FileOpening {

inline void open(const QString& path) {
    Windows::bench().openFile(path);
}
inline void start(const QString& path) {
    FileOpening::start(Windows::bench(), path);
}

}  // namespace FileOpening
