#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "frontline/Result.h"

// What `korvane [--map [PICTURE]] [--quit-after-paint] [FILE]` or `korvane --merge BASE OURS
// THEIRS [-o MERGED]` asks for, read from the
// arguments that Qt left (its own, such as -platform, it has taken). Names keep their bytes:
// one that is not UTF-8 still names its file. PICTURE, when given, comes right after --map; a
// name there that `isFrontLineName` takes for a front-line file (FileKinds) is FILE instead, so
// that `korvane --map FRNTLINE.DAT` loads it. After --, everything is FILE.
struct StartOptions {
    bool map = false;
    QString picture;
    QString file;
    bool quitAfterPaint = false;
    // --merge BASE OURS THEIRS [-o MERGED]: the three versions, and where the merge is saved
    // (OURS when no -o is given).
    QStringList merge;
    QString output;

    // `args` without the program's name. The error is a usage message, in GNU's words.
    static Result<StartOptions> parse(
        const std::vector<QByteArray>& args,
        const std::function<bool(const QString&)>& isFrontLineName = {});
};
