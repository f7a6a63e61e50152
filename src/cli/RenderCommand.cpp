// frntline render: the lines drawn over the map area, as PNG or SVG; files as the frames of an
// animated WebP.
#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "cli/CliIo.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "frontline/Campaign.h"
#include "frontline/MapFile.h"
#include "frontline/PicturePlace.h"
#include "frontline/RuntimeFolder.h"
#include "frontline/SafeSave.h"
#include "frontline/TypedPath.h"
#include "frontline/WorldFile.h"
#include "picture/PictureReader.h"
#include "render/LineRenderer.h"
#include "render/WebPAnimation.h"

namespace Commands {

namespace {

// Beyond eight pixels a grid unit a picture passes 50 MB.
constexpr int kLargestScale = 8;
// The scenario's name in an animation's frame: in the top margin, from its left.
constexpr int kNameHeight = 14;
constexpr int kNameInset = 4;

// A picture read for the background, at the place its six world-file numbers give; the numbers
// count the picture's own pixels, perhaps more than were read.
QTransform placeOf(const PictureReader::Picture& picture, const WorldFile::Place& place) {
    return PictureReader::toGrid(place, picture.source, picture.image.size());
}

// The map file's picture beside FILE, where its map puts it: nothing when there is none; a
// warning, and the lines without it, when it cannot be read.
std::optional<LineDrawing::Background> fromMapFile(const QString& file) {
    const Result<std::optional<MapFile::OnDisk>> onDisk =
        MapFile::readBeside(TypedPath::absolute(file));
    const QString warning = QStringLiteral("%1; the lines are drawn without its picture");
    if (!onDisk || (*onDisk && !(*onDisk)->map)) {
        CliIo::complain(warning.arg(!onDisk ? onDisk.error() : (*onDisk)->map.error()));
        return std::nullopt;
    }
    if (!*onDisk || (*onDisk)->map->picture.isEmpty()) {
        return std::nullopt;
    }
    const ScenarioMap& map = *(*onDisk)->map;
    const PictureReader::Picture picture = PictureReader::readFile(map.picture);
    if (picture.image.isNull()) {
        CliIo::complain(
            warning.arg(QStringLiteral("the map file's picture %1 cannot be read: %2")
                            .arg(FrontLineFile::quotedName(map.picture), picture.error)));
        return std::nullopt;
    }
    std::optional<WorldFile::Place> place = map.place;
    if (!place) {
        const Result<std::optional<WorldFile::Place>> world = WorldFile::readBeside(map.picture);
        place = world && *world ? **world : PicturePlace::fitted(picture.source);
    }
    return LineDrawing::Background{picture.image, placeOf(picture, *place)};
}

// Beyond a minute a frame, an animation is a slide show.
constexpr int kLongestDelay = 60000;

// What --animate was asked for: the files a frame each, and the WebP file or the frames' folder.
struct Animation {
    QStringList files;
    QString target;  // OUT, or empty for --frames
    QString frames;  // DIR
    int delay = 1000;
};

int written(const QByteArray& bytes, const QString& target) {
    if (target == CliIo::kStandard) {
        CliIo::out(QByteArrayView(bytes));
        return CliIo::finish(0);
    }
    // Saved as every file is saved: whole, or not at all.
    const SafeSave::Outcome saved = SafeSave::write(bytes, target, SafeSave::Tail::Drop);
    if (!saved) {
        return CliIo::fail(CliIo::kUnusable, FrontLineFile::saveMessage(saved.error(), target));
    }
    return CliIo::finish(0);
}

// A file's frame: its lines as render draws them, its scenario's name in the top margin.
QImage frameOf(const QString& file, const LineDump::ReadLines& lines,
               const LineRenderer::Options& options) {
    QImage frame = LineRenderer::png(lines, options);
    QPainter painter(&frame);
    QFont font = painter.font();
    font.setPixelSize(kNameHeight);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kNameInset, 0, frame.width() - 2 * kNameInset, LineDrawing::kMargin),
                     Qt::AlignLeft | Qt::AlignVCenter, Campaign::nameOf(TypedPath::absolute(file)));
    return frame;
}

int drawAnimation(const Animation& animation, const LineRenderer::Options& options) {
    const QSize size(LineDrawing::width(options.scale), LineDrawing::height(options.scale));
    WebPAnimation webp(size, animation.delay);
    if (!animation.frames.isEmpty() && !QDir().mkpath(animation.frames)) {
        return CliIo::fail(CliIo::kUnusable, QStringLiteral("the folder %1 cannot be made")
                                                 .arg(FrontLineFile::quotedName(animation.frames)));
    }
    // Frames named in their order, with as many digits as the last needs.
    const int digits = std::max(2, int(QString::number(animation.files.size()).size()));
    for (qsizetype i = 0; i < animation.files.size(); ++i) {
        const QString& file = animation.files[i];
        const Result<LineDump::ReadLines> lines = CliIo::readLines(file);
        if (!lines) {
            return CliIo::fail(CliIo::kUnusable, lines.error());  // changed since it was read
        }
        const QImage frame = frameOf(file, *lines, options);
        if (animation.frames.isEmpty()) {
            if (const Result<void> added = webp.add(frame); !added) {
                return CliIo::fail(CliIo::kUnusable, added.error());
            }
            continue;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        frame.save(&buffer, "PNG");
        const QString path =
            QDir(animation.frames)
                .filePath(QStringLiteral("%1.png").arg(qlonglong(i + 1), digits, 10, QChar(u'0')));
        const SafeSave::Outcome saved = SafeSave::write(bytes, path, SafeSave::Tail::Drop);
        if (!saved) {
            return CliIo::fail(CliIo::kUnusable, FrontLineFile::saveMessage(saved.error(), path));
        }
    }
    if (!animation.frames.isEmpty()) {
        return CliIo::finish(0);
    }
    const Result<QByteArray> bytes = webp.finish();
    if (!bytes) {
        return CliIo::fail(CliIo::kUnusable, bytes.error());
    }
    return written(*bytes, animation.target);
}

}  // namespace

int render(int argc, char** argv, const QStringList& args) {
    const QCommandLineOption lineOption(QStringLiteral("line"), {}, QStringLiteral("N"));
    const QCommandLineOption backgroundOption(QStringLiteral("background"), {},
                                              QStringLiteral("IMAGE"));
    const QCommandLineOption formatOption(QStringLiteral("format"), {}, QStringLiteral("FORMAT"));
    const QCommandLineOption compareOption(QStringLiteral("compare"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"), {}, QStringLiteral("N"));
    const QCommandLineOption noMapFileOption(QStringLiteral("no-map-file"));
    const QCommandLineOption animateOption(QStringLiteral("animate"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")}, {},
                                          QStringLiteral("OUT"));
    const QCommandLineOption delayOption(QStringLiteral("delay"), {}, QStringLiteral("MS"));
    const QCommandLineOption framesOption(QStringLiteral("frames"), {}, QStringLiteral("DIR"));
    const CommandLine line(
        *CommandHelp::find(QStringLiteral("render")), args,
        {lineOption, backgroundOption, formatOption, compareOption, scaleOption, noMapFileOption,
         animateOption, outputOption, delayOption, framesOption});
    if (line.stop()) {
        return *line.stop();
    }
    const bool compare = line.isSet(compareOption);
    const bool animate = line.isSet(animateOption);
    const QStringList operands = line.operands();
    Animation animation;
    if (animate) {
        if (compare || line.isSet(formatOption)) {
            return line.usageError(
                QStringLiteral("--animate draws WebP or PNG frames, not with "
                               "--compare or --format"));
        }
        if (operands.isEmpty() || line.isSet(outputOption) == line.isSet(framesOption)) {
            return line.usageError(
                QStringLiteral("render --animate takes FILE... and -o OUT or --frames DIR"));
        }
        if (operands.contains(CliIo::kStandard)) {
            return line.usageError(QStringLiteral("--animate reads its FILEs by name, not '-'"));
        }
        animation.files = operands;
        animation.target = line.value(outputOption);
        animation.frames = line.value(framesOption);
        if (!animation.target.isEmpty() && animation.target != CliIo::kStandard &&
            !animation.target.endsWith(QStringLiteral(".webp"), Qt::CaseInsensitive)) {
            return line.usageError(QStringLiteral("-o OUT must end in .webp"));
        }
        if (line.isSet(delayOption)) {
            bool ok = false;
            animation.delay = line.value(delayOption).toInt(&ok);
            if (!ok || animation.delay < 1 || animation.delay > kLongestDelay) {
                return line.usageError(
                    QStringLiteral("--delay takes the milliseconds a frame shows, from 1 to %1")
                        .arg(kLongestDelay));
            }
        }
    } else {
        if (line.isSet(outputOption) || line.isSet(delayOption) || line.isSet(framesOption)) {
            return line.usageError(QStringLiteral("-o, --delay and --frames are for --animate"));
        }
        if (compare ? operands.size() != 3 && operands.size() != 4 : operands.size() != 2) {
            return line.usageError(
                compare ? QStringLiteral("render --compare takes OLD, NEW and OUT, or BASE, OURS, "
                                         "THEIRS and OUT")
                        : QStringLiteral("render takes FILE and OUT"));
        }
        if (compare && operands.mid(0, operands.size() - 1).count(CliIo::kStandard) > 1) {
            return line.usageError(
                QStringLiteral("only one of the versions can be standard input"));
        }
    }
    LineRenderer::Options options;
    if (line.isSet(lineOption)) {
        bool ok = false;
        options.onlyLine = line.value(lineOption).toInt(&ok);
        if (!ok || options.onlyLine < 1 || options.onlyLine > 20) {
            return line.usageError(QStringLiteral("--line takes a line number from 1 to 20"));
        }
    }
    // A comparison shows small moves: two pixels a grid unit unless asked otherwise.
    options.scale = compare ? 2 : 1;
    if (line.isSet(scaleOption)) {
        bool ok = false;
        options.scale = line.value(scaleOption).toInt(&ok);
        if (!ok || options.scale < 1 || options.scale > kLargestScale) {
            return line.usageError(QStringLiteral("--scale takes a whole number of pixels a grid "
                                                  "unit from 1 to %1")
                                       .arg(kLargestScale));
        }
    }
    const QStringList inputs = animate ? operands : operands.mid(0, operands.size() - 1);
    const QString target = animate ? animation.target : operands.last();
    QString format = line.value(formatOption).toLower();
    if (!animate) {
        if (format.isEmpty() && target != CliIo::kStandard) {
            format = target.section(u'.', -1).toLower();
        }
        if (format != u"png" && format != u"svg") {
            return line.usageError(
                QStringLiteral("OUT must end in .png or .svg, or --format must say png or svg"));
        }
    }
    const QString background = line.value(backgroundOption);
    for (const QString& input : inputs + QStringList{background}) {
        if (!input.isEmpty() && !target.isEmpty() && CliIo::sameFile(input, target)) {
            return CliIo::fail(CliIo::kUnusable,
                               QStringLiteral("%1 is an input of the picture; nothing was written")
                                   .arg(FrontLineFile::quotedName(target)));
        }
    }
    // Every file read before anything is drawn: one that cannot be read writes nothing. An
    // animation's files are read again, one a frame, so that it holds one file at a time.
    std::vector<LineDump::ReadLines> versions;
    for (const QString& input : inputs) {
        Result<LineDump::ReadLines> lines = CliIo::readLines(input);
        if (!lines) {
            return CliIo::fail(CliIo::kUnusable, lines.error());
        }
        if (!animate) {
            versions.push_back(*std::move(lines));
        }
    }
    // Text and pictures need Qt's font and image machinery; no window is ever shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    RuntimeFolder::ensure();  // else Qt warns on standard error where none is set
    QGuiApplication gui(argc, argv);
    PictureReader::quietQtWarnings();
    if (!background.isEmpty()) {
        const Result<QByteArray> bytes = CliIo::readInput(background);
        if (!bytes) {
            return CliIo::fail(CliIo::kUnusable, bytes.error());
        }
        const PictureReader::Picture picture = PictureReader::readBytes(*bytes);
        if (picture.image.isNull()) {
            return CliIo::fail(CliIo::kUnusable,
                               QStringLiteral("%1 is not a picture that can be read: %2")
                                   .arg(FrontLineFile::quotedName(background), picture.error));
        }
        options.background.image = picture.image;
        // Placed by its world file when it has one; else stretched over the map area.
        if (background != CliIo::kStandard) {
            const Result<std::optional<WorldFile::Place>> place = WorldFile::readBeside(background);
            if (!place) {
                return CliIo::fail(CliIo::kUnusable, place.error());
            }
            if (*place) {
                options.background.place = placeOf(picture, **place);
            }
        }
    } else if (!line.isSet(noMapFileOption) &&
               (animate ? inputs.first() : inputs.last()) != CliIo::kStandard) {
        // The scenario's own picture, as the map window shows it (of NEW or THEIRS, for a
        // comparison; of the first, for an animation).
        if (std::optional<LineDrawing::Background> own =
                fromMapFile(animate ? inputs.first() : inputs.last())) {
            options.background = *std::move(own);
        }
    }
    if (animate) {
        return drawAnimation(animation, options);
    }
    QByteArray bytes;
    const bool merge = versions.size() == 3;  // BASE OURS THEIRS
    if (format == u"svg") {
        bytes =
            (merge ? LineRenderer::compareMergeSvg(versions[0], versions[1], versions[2], options)
             : compare ? LineRenderer::compareSvg(versions[0], versions[1], options)
                       : LineRenderer::svg(versions[0], options))
                .toUtf8();
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        (merge     ? LineRenderer::compareMergePng(versions[0], versions[1], versions[2], options)
         : compare ? LineRenderer::comparePng(versions[0], versions[1], options)
                   : LineRenderer::png(versions[0], options))
            .save(&buffer, "PNG");
    }
    return written(bytes, target);
}

}  // namespace Commands
