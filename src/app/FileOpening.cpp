/*
 * Chooses between loading an existing name through the Workbench and starting a new scenario in
 * its Session, which needs a folder that can be looked up.
 */
#include "app/FileOpening.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/Workbench.h"
#include "editor/Form1.h"
#include "frontline/FileName.h"
#include "frontline/FrontLineFile.h"
#include "frontline/TypedPath.h"
#include "session/Session.h"
#include "ui/ErrorBox.h"

namespace FileOpening {

void start(Workbench& bench, const QString& path) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone still counts as existing and
    // goes to the load.
    if (::lstat(FileName::encode(path).constData(), &info) == 0 || errno != ENOENT) {
        bench.openFile(path);  // there is something by that name: the load says what, if need be
        return;
    }
    const QString folder = TypedPath::folderOf(TypedPath::absolute(path));
    struct stat folderInfo {};
    // stat follows links, so a link to a folder passes. A plain file in that place makes stat
    // succeed, hence the ENOTDIR given by hand.
    const int why = ::stat(FileName::encode(folder).constData(), &folderInfo) != 0 ? errno
                    : !S_ISDIR(folderInfo.st_mode)                                 ? ENOTDIR
                                                                                   : 0;
    if (why != 0) {
        ErrorBox::show(&bench.Form1(),
                       QStringLiteral("%1 cannot be started as a new front-line file: its folder "
                                      "%2 cannot be entered: %3. Nothing was loaded.")
                           .arg(FrontLineFile::quotedName(path), FrontLineFile::quotedName(folder),
                                QString::fromLocal8Bit(std::strerror(why))));
        return;
    }
    bench.session().startNew(path);
}

}  // namespace FileOpening
