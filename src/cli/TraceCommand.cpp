// frntline trace: a front traced from a picture of the map into one line of a file, as the map
// window's trace tool takes it, saved as the editor saves.
#include <cmath>
#include <optional>

#include <QCommandLineOption>
#include <QGuiApplication>

#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/LostWrites.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/MapFile.h"
#include "frontline/PicturePlace.h"
#include "frontline/RuntimeFolder.h"
#include "frontline/SafeSave.h"
#include "frontline/TracedLine.h"
#include "frontline/TypedPath.h"
#include "frontline/WorldFile.h"
#include "picture/PictureReader.h"
#include "picture/PictureTrace.h"

namespace Commands {

namespace {

// "X,Y" in grid units.
std::optional<QPointF> placeOf(const QString& text) {
    // Empty parts are kept, so "3," still splits in two and fails at the number instead, while
    // "1,2,3" fails here on its three parts. Spaces around a number are trimmed: " 3 , 4.5 " gives
    // (3, 4.5).
    const QStringList parts = text.split(u',');
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool xOk = false;
    bool yOk = false;
    const double x = parts[0].trimmed().toDouble(&xOk);
    const double y = parts[1].trimmed().toDouble(&yOk);
    if (!xOk || !yOk || !std::isfinite(x) || !std::isfinite(y)) {
        return std::nullopt;
    }
    return QPointF(x, y);
}

// Where the picture lies: where FILE's map file puts it when that map's picture is this one,
// else where its world file does, else stretched over the map area.
Result<WorldFile::Place> placeFor(const QString& picture, const QString& file, QSize source) {
    // A map file that cannot be read is no error here: the search goes on to the world file.
    const Result<std::optional<MapFile::OnDisk>> onDisk =
        MapFile::readBeside(TypedPath::absolute(file));
    // The order of the tests matters: each one makes the next dereference valid, from the result
    // to the optional, the map and its place. The picture is compared last, because a map file
    // about another picture says nothing of where this one lies.
    if (onDisk && *onDisk && (*onDisk)->map && (*onDisk)->map->place &&
        CliIo::sameFile((*onDisk)->map->picture, picture)) {
        return *(*onDisk)->map->place;
    }
    // Unlike the map file, a world file that fails to read ends the command; only its absence
    // leads to the fitted place.
    const Result<std::optional<WorldFile::Place>> world = WorldFile::readBeside(picture);
    if (!world) {
        return failed(world.error());
    }
    return *world ? **world : PicturePlace::fitted(source);
}

}  // namespace

// Checks the arguments first, then reads and traces the picture once, and only then enters the
// loop that puts the points into FILE, so a failure before the loop leaves FILE untouched. argc
// and argv are needed only for the Qt application object.
int trace(int argc, char** argv, const QStringList& args) {
    const QCommandLineOption lineOption(QStringLiteral("line"), {}, QStringLiteral("L"));
    const QCommandLineOption betweenOption(QStringLiteral("between"));
    const QCommandLineOption alongOption(QStringLiteral("along"));
    const QCommandLineOption pointsOption(QStringLiteral("points"), {}, QStringLiteral("N"));
    const CommandLine line(*CommandHelp::find(QStringLiteral("trace")), args,
                           {lineOption, betweenOption, alongOption, pointsOption});
    if (line.stop()) {
        return *line.stop();
    }
    const QStringList operands = line.operands();
    // Equal means neither or both were given, and both cases are refused.
    if (line.isSet(betweenOption) == line.isSet(alongOption)) {
        return line.usageError(QStringLiteral("trace takes one of --between and --along"));
    }
    if (operands.size() != 4) {
        return line.usageError(QStringLiteral("trace takes PICTURE, two places and FILE"));
    }
    if (!line.isSet(lineOption)) {
        return line.usageError(QStringLiteral("trace needs --line L"));
    }
    bool numberOk = false;
    // Only the form is checked here. A number outside the range is reported further down with
    // kFound, not as a usage error.
    const int lineNumber = line.value(lineOption).toInt(&numberOk);
    if (!numberOk) {
        return line.usageError(QStringLiteral("--line takes a number"));
    }
    // Without --points the line may use the full kMost; with it, both bounds are themselves
    // allowed.
    int budget = TracedLine::kMost;
    if (line.isSet(pointsOption)) {
        budget = line.value(pointsOption).toInt(&numberOk);
        if (!numberOk || budget < TracedLine::kFewest || budget > TracedLine::kMost) {
            return line.usageError(QStringLiteral("--points takes a number from %1 to %2")
                                       .arg(TracedLine::kFewest)
                                       .arg(TracedLine::kMost));
        }
    }
    const std::optional<QPointF> first = placeOf(operands[1]);
    const std::optional<QPointF> second = placeOf(operands[2]);
    if (!first || !second) {
        // When both places are wrong, the first is the one named.
        return line.usageError(
            QStringLiteral("%1 is no place: places are X,Y in map units")
                .arg(FrontLineFile::quotedName(!first ? operands[1] : operands[2])));
    }
    const QString& pictureName = operands[0];
    const QString& file = operands[3];
    if (pictureName == CliIo::kStandard || file == CliIo::kStandard) {
        return line.usageError(QStringLiteral("PICTURE and FILE must be files"));
    }
    if (lineNumber < 1 || lineNumber > FrontLineFormat::kLines) {
        return CliIo::fail(CliIo::kFound,
                           QStringLiteral("there is no line %1: lines are 1 to 20; nothing was "
                                          "written")
                               .arg(lineNumber));
    }
    // Qt picks its platform while QGuiApplication is constructed, so this must come before it. The
    // offscreen platform needs no display, and a platform the user has set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    RuntimeFolder::ensure();
    QGuiApplication gui(argc, argv);
    PictureReader::quietQtWarnings();
    // The picture as the map window reads it, and so traced alike.
    const PictureReader::Picture picture = PictureReader::readFile(pictureName);
    if (picture.image.isNull()) {
        return CliIo::fail(CliIo::kUnusable,
                           QStringLiteral("%1 is not a picture that can be read: %2")
                               .arg(FrontLineFile::quotedName(pictureName), picture.error));
    }
    const Result<WorldFile::Place> place = placeFor(pictureName, file, picture.source);
    if (!place) {
        return CliIo::fail(CliIo::kUnusable, place.error());
    }
    // The place is worked out for the source size, but tracing runs on the image as it was read,
    // so the transform is given both sizes.
    const QTransform toGrid = PictureReader::toGrid(*place, picture.source, picture.image.size());
    const Result<std::vector<QPointF>> front =
        line.isSet(betweenOption) ? PictureTrace::between(picture.image, toGrid, *first, *second)
                                  : PictureTrace::along(picture.image, toGrid, *first, *second);
    if (!front) {
        return CliIo::fail(CliIo::kFound, front.error() + QStringLiteral("; nothing was written"));
    }
    // Reduced to the budget once, outside the loop: a retry puts the same points into newly read
    // bytes.
    const TracedLine::Line traced = TracedLine::of(*front, budget);
    const PointEdit::LinePoints points = traced.points();
    // Only the line's own records are written; every other byte stays as it was read.
    for (int attempt = 1;; ++attempt) {
        const Result<QByteArray> area = CliIo::readWholeArea(file);
        if (!area) {
            return CliIo::fail(CliIo::kUnusable, area.error());
        }
        Result<FrontLineTable> table = FrontLineFormat::decode(*area);
        if (!table) {
            return CliIo::fail(CliIo::kUnusable, table.error());
        }
        // Every slot of the line is set, not just those with a point. With 5 points, rows 0 to 4
        // take them and all later rows become empty, so a longer old line leaves no tail behind.
        for (int row = 0; row < FrontLineTable::kPointSlots; ++row) {
            table->at(lineNumber - 1, row) =
                row < int(points.size()) ? points.at(std::size_t(row)) : FrontPoint{};
        }
        const Result<QByteArray, FrontLineFormat::UnsavablePoint> encoded =
            FrontLineFormat::encode(*table);
        if (!encoded) {
            return CliIo::fail(CliIo::kUnusable, encoded.error().message());
        }
        QByteArray written = *area;
        const int from = FrontLineFormat::recordOffset(lineNumber - 1, 0);
        written.replace(from, FrontLineFormat::kLineBytes,
                        encoded->mid(from, FrontLineFormat::kLineBytes));
        SafeSave::Seen seen;
        // The bytes this attempt started from go along with the new ones, so that a save based on
        // outdated content can end as Stale.
        const SafeSave::Outcome saved =
            SafeSave::write(written, file, SafeSave::Tail::Keep, {}, QByteArrayView(*area), &seen);
        // A stale save starts over from a fresh read, which carries another program's changes into
        // the next try. The 20th stale attempt is reported as a failure, so the loop always ends.
        if (!saved && saved.error().failedAt == SafeSave::Step::Stale && attempt < 20) {
            continue;
        }
        if (!saved) {
            return CliIo::fail(CliIo::kUnusable, FrontLineFile::saveMessage(saved.error(), file));
        }
        // This runs only after a successful save and needs this attempt's own area and seen. A
        // message from it ends the command with kFound although the line has been written.
        if (const std::optional<QString> lost =
                LostWrites::keep(file, *area, false, seen, QStringLiteral("trace"))) {
            return CliIo::fail(CliIo::kFound, *lost);
        }
        break;
    }
    CliIo::outText(QStringLiteral("line %1 traced: %2\n").arg(lineNumber).arg(traced.summary()));
    return CliIo::finish(0);
}

}  // namespace Commands
