/*
 * Places a picture on the map through a small text file beside it. The picture's name gives the
 * file's name, parse and format turn its six lines into a Place and back, and cornersOf and
 * placeOf shift between pixel centres and pixel corners. Reading tries up to two names and stops
 * at the first file that exists, good or bad. atName only looks at what a write would replace;
 * writeBeside does not call it, so a caller that wants the answer asks first. No state is kept
 * between calls.
 */
#include "frontline/WorldFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <QFileInfo>
#include <QList>
#include <QStringList>

#include "frontline/FileName.h"
#include "frontline/FrontLineFile.h"
#include "frontline/PosixIo.h"
#include "frontline/SafeSave.h"

namespace WorldFile {

namespace {

// No world file is longer than a few hundred bytes.
constexpr qint64 kLongest = 4096;

// Only the last extension is replaced: "a.b.jpg" with "jgw" gives "a.b.jgw". QFileInfo reports the
// folder of a bare name as ".", so a bare name stays bare unless the picture was itself written
// with "./".
QString withSuffix(const QString& picture, const QString& suffix) {
    const QFileInfo info(picture);
    const QString folder = info.path();
    const QString base = info.completeBaseName();
    const QString name = base + u'.' + suffix;
    return folder == u"." && !picture.startsWith(QStringLiteral("./"))
               ? name
               : FrontLineFile::joinPath(folder, name);
}

QString wld(const QString& picture) {
    // An empty extension equals its own upper case, so it is ruled out first and gets "wld".
    const bool upper = !QFileInfo(picture).suffix().isEmpty() &&
                       QFileInfo(picture).suffix() == QFileInfo(picture).suffix().toUpper();
    return withSuffix(picture, upper ? QStringLiteral("WLD") : QStringLiteral("wld"));
}

}  // namespace

// C and F belong to the centre of the first pixel, so half a column step and half a row step are
// taken off to reach its corner: a = 2, b = 0, c = 11 gives dx = 10. Note the order: m12 is d and
// m21 is b.
Corners cornersOf(const Place& p) {
    return {p.a, p.d, p.b, p.e, p.c - p.a / 2 - p.b / 2, p.f - p.d / 2 - p.e / 2};
}

// The inverse of cornersOf: the same half steps are added back.
Place placeOf(const Corners& c) {
    return {c.m11, c.m12, c.m21, c.m22, c.dx + c.m11 / 2 + c.m21 / 2, c.dy + c.m12 / 2 + c.m22 / 2};
}

QString nameFor(const QString& picture) {
    const QString suffix = QFileInfo(picture).suffix();
    const QString lower = suffix.toLower();
    QString world;
    if (lower == u"jpg" || lower == u"jpeg") {
        world = QStringLiteral("jgw");
    } else if (lower == u"png") {
        world = QStringLiteral("pgw");
    } else if (lower == u"tif" || lower == u"tiff") {
        world = QStringLiteral("tfw");
    } else {
        return wld(picture);
    }
    // Capitals are used only when the whole extension has them: "JPG" gives "JGW", but "Jpg" gives
    // "jgw".
    return withSuffix(picture, suffix == suffix.toUpper() ? world.toUpper() : world);
}

Result<Place> parse(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    // A newline after the sixth number leaves an empty last piece, which must not count as a line.
    // Blank lines before or between the numbers still count and are refused.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    if (lines.size() != 6) {
        return failed(QStringLiteral("it holds %1 lines, and a world file holds six numbers, one "
                                     "a line")
                          .arg(lines.size()));
    }
    double values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = lines[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(values[i])) {
            return failed(QStringLiteral("line %1, \"%2\", is not a number")
                              .arg(i + 1)
                              .arg(QString::fromUtf8(lines[i].trimmed().left(40))));
        }
    }
    const Place place{values[0], values[1], values[2], values[3], values[4], values[5]};
    // A zero determinant means that the column step and the row step lie on one line, so the
    // picture would have no area: A = 2, D = 1, B = 4, E = 2 gives 4 - 4 = 0.
    if (place.a * place.e - place.b * place.d == 0) {
        return failed(QStringLiteral("its pixels have no size (A E - B D is 0)"));
    }
    return place;
}

QByteArray format(const Place& place) {
    // Each number in its shortest form that reads back as the same double: 1e-11 and 1e300
    // stay what they are, and a number read from a world file goes back as it came.
    QByteArray out;
    // The order A, D, B, E, C, F is the one parse reads and must change in both together.
    for (const double v : {place.a, place.d, place.b, place.e, place.c, place.f}) {
        char text[32];
        // The shortest form of a double takes at most 24 characters, so 32 are enough. Negative
        // zero compares equal to 0 and is written as "0".
        const auto [end, error] = std::to_chars(text, text + sizeof text, v == 0 ? 0.0 : v);
        out += QByteArray(text, error == std::errc() ? qsizetype(end - text) : 0) + '\n';
    }
    return out;
}

Result<std::optional<Place>> readBeside(const QString& picture) {
    QStringList names{nameFor(picture)};
    // For a picture that is not JPEG, PNG or TIFF both names are the same, and the file is tried
    // once.
    if (names.first() != wld(picture)) {
        names << wld(picture);
    }
    for (const QString& name : names) {
        // One byte more than the limit is asked for, so that a file of 4097 bytes or more shows
        // itself as too long instead of being cut to a valid length.
        const auto file = PosixIo::readRegularFile(FileName::encode(name), kLongest + 1);
        if (!file) {
            const PosixIo::ReadFailure& why = file.error();
            // Only a missing file leads on to the next name. Any other failure is reported, so
            // that a .wld file does not quietly stand in for one that is there but cannot be read.
            if (why.stage == PosixIo::ReadFailure::Stage::Open && why.error == ENOENT) {
                continue;
            }
            return failed(QStringLiteral("the picture's world file %1 cannot be read: %2")
                              .arg(FrontLineFile::quotedName(name),
                                   why.stage == PosixIo::ReadFailure::Stage::NotRegular
                                       ? QStringLiteral("it is not a regular file")
                                       : QString::fromLocal8Bit(std::strerror(why.error))));
        }
        if (file->bytes.size() > kLongest) {
            return failed(QStringLiteral("the picture's world file %1 is longer than a world "
                                         "file is")
                              .arg(FrontLineFile::quotedName(name)));
        }
        const Result<Place> place = parse(file->bytes);
        if (!place) {
            return failed(QStringLiteral("the picture's world file %1 is not one: %2")
                              .arg(FrontLineFile::quotedName(name), place.error()));
        }
        return std::optional<Place>(*place);
    }
    return std::optional<Place>();
}

AtName atName(const QString& worldFile) {
    const QString file = FrontLineFile::quotedName(worldFile);
    struct stat info {};
    // stat follows symbolic links: a link to a folder counts as a folder, and a link whose target
    // is gone counts as nothing there.
    if (::stat(FileName::encode(worldFile).constData(), &info) != 0) {
        return {errno == ENOENT ? AtName::Kind::Nothing : AtName::Kind::Refused,
                errno == ENOENT ? QString()
                                : QStringLiteral("%1 cannot be looked at: %2")
                                      .arg(file, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    if (!S_ISREG(info.st_mode)) {
        const QString kind = S_ISDIR(info.st_mode)    ? QStringLiteral("a folder")
                             : S_ISFIFO(info.st_mode) ? QStringLiteral("a pipe (FIFO)")
                             : S_ISSOCK(info.st_mode) ? QStringLiteral("a socket")
                                                      : QStringLiteral("a device");
        return {AtName::Kind::Refused,
                QStringLiteral("%1 is %2, not a world file").arg(file, kind)};
    }
    if (info.st_nlink > 1) {
        return {AtName::Kind::Refused,
                QStringLiteral("%1 has %2 names (hard links); a world file is written whole, as a "
                               "new file in its place, which would part it from the others")
                    .arg(file)
                    .arg(info.st_nlink)};
    }
    const auto read = PosixIo::readRegularFile(FileName::encode(worldFile), kLongest + 1);
    if (!read) {
        return {AtName::Kind::Refused,
                QStringLiteral("%1 cannot be read: %2")
                    .arg(file, QString::fromLocal8Bit(std::strerror(read.error().error)))};
    }
    // Too long or not parsable makes it OtherFile, not Refused: the caller can still ask the user
    // whether to replace it.
    if (read->bytes.size() > kLongest) {
        return {AtName::Kind::OtherFile,
                QStringLiteral("it is %1 bytes long, longer than a world file is").arg(read->size)};
    }
    const Result<Place> place = parse(read->bytes);
    return place ? AtName{AtName::Kind::WorldFile, {}}
                 : AtName{AtName::Kind::OtherFile, place.error()};
}

Result<void> writeBeside(const QString& picture, const Place& place) {
    const QString name = nameFor(picture);
    // Checked before anything is written: format would put down "inf" or "nan", which parse
    // refuses when the file is read again.
    for (const double v : {place.a, place.d, place.b, place.e, place.c, place.f}) {
        if (!std::isfinite(v)) {
            return failed(QStringLiteral("%1 was not written: the picture's place holds a number "
                                         "that a world file cannot hold (%2)")
                              .arg(FrontLineFile::quotedName(name))
                              .arg(v));
        }
    }
    const SafeSave::Outcome saved = SafeSave::write(format(place), name, SafeSave::Tail::Drop);
    if (!saved) {
        return failed(FrontLineFile::saveMessage(saved.error(), name));
    }
    return {};
}

}  // namespace WorldFile
