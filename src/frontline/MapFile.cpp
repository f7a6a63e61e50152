/*
 * Turns the JSON text kept beside a front-line file into a ScenarioMap and back. parse checks the
 * document's keys and version, then hands each section to a helper that fills the map or fails
 * with an error placed in the text; format builds the same document from a map, leaving out some
 * settings that stand at their defaults. File paths cross a pair of inverse steps, resolved on
 * reading and asNamed on writing, both taken from the front-line file's folder. readBeside finds
 * the file on disk and keeps its raw bytes next to the parsed result, so that text which cannot be
 * parsed still reaches the caller.
 */
#include "frontline/MapFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <QDir>
#include <nlohmann/json.hpp>

#include "frontline/FileName.h"
#include "frontline/FrontLineFile.h"
#include "frontline/JsonReader.h"
#include "frontline/JsonShape.h"
#include "frontline/PosixIo.h"
#include "frontline/TypedPath.h"

namespace MapFile {

namespace {

using Json::Value;
using Kind = Value::Kind;

// parse accepts this number alone and format writes it, so raising it makes parse refuse the map
// files already written unless the check there changes too.
constexpr int kVersion = 1;
// The longest move that a note can start from: across the whole map area.
constexpr int kLongestMove = 720;

// The text is taken as Latin-1, so callers pass plain ASCII.
QString named(const char* what) {
    return QString::fromLatin1(what);
}

// Whether two paths lie on one file system, as far as can be told (a picture that is not there
// counts as lying with the front-line file).
bool sameFileSystem(const QString& a, const QString& b) {
    // The parentheses-free braces zero both structures; st_dev is compared only once both stat
    // calls have succeeded, because || stops at the first failure.
    struct stat first {};
    struct stat second {};
    return ::stat(FileName::encode(a).constData(), &first) != 0 ||
           ::stat(FileName::encode(b).constData(), &second) != 0 || first.st_dev == second.st_dev;
}

// The value of a true-or-false member; any other kind is an error placed at the value. `what` is
// the owner as the message words it, so "the map file's" and the key grid give: the map file's
// "grid" must be true or false.
Result<bool> boolean(const JsonShape& shape, const Json::Member& m, const QString& what) {
    if (m.value.kind != Kind::Bool) {
        return shape.error(m.value.at, QStringLiteral("%1 \"%2\" must be true or false, not %3")
                                           .arg(what, m.key, Value::kindName(m.value.kind)));
    }
    return m.value.boolean;
}

// The six numbers in a world file's own order, which is not alphabetical: A, D, B, E, C, F. All
// must be finite, and the first four must give the pixels an area.
Result<WorldFile::Place> place(const JsonShape& shape, const Json::Member& m) {
    const Value& v = m.value;
    if (v.kind != Kind::Array || v.items.size() != 6) {
        return shape.error(v.at, QStringLiteral("the picture's \"place\" must be an array of six "
                                                "numbers, A, D, B, E, C and F of a world file"));
    }
    double n[6];
    for (std::size_t i = 0; i < 6; ++i) {
        // The finite check matters besides the kind: format refuses a place with an infinite
        // number, so a map holding one could not be written again.
        if (v.items[i].kind != Kind::Number || !std::isfinite(v.items[i].number)) {
            return shape.error(v.items[i].at,
                               QStringLiteral("number %1 of the picture's \"place\" must be a "
                                              "number, not %2")
                                   .arg(i + 1)
                                   .arg(Value::kindName(v.items[i].kind)));
        }
        n[i] = v.items[i].number;
    }
    // Filled by position, so Place must declare its fields in the order A, D, B, E, C, F for
    // format to write back what was read here.
    const WorldFile::Place p{n[0], n[1], n[2], n[3], n[4], n[5]};
    // A, D, B, E of 2, 0, 0, -2 give -4 and pass; 1, 2, 2, 4 give 4 - 4 = 0, which would squash
    // the picture onto a line, and are refused.
    if (p.a * p.e - p.b * p.d == 0) {
        return shape.error(v.at, QStringLiteral("the picture's \"place\" gives its pixels no size "
                                                "(A E - B D is 0)"));
    }
    return p;
}

// A path of the map file: from the front-line file's folder, or absolute.
QString resolved(const QString& path, const QString& frontLineFile) {
    const QString folder = TypedPath::folderOf(TypedPath::absolute(frontLineFile));
    // With the folder /s/a, the path ../maps/x.jpg becomes /s/maps/x.jpg; cleanPath takes out the
    // "..", and an absolute path is only cleaned.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : folder + u'/' + path);
}

// Fills the picture's part of `map` as it goes, so a failure can leave it half filled; parse then
// returns the error and drops the map. A key left out keeps what ScenarioMap starts with.
Result<void> picture(const JsonShape& shape, const Value& object, const QString& frontLineFile,
                     ScenarioMap& map) {
    const auto what = [] { return QStringLiteral("\"picture\""); };
    if (const Result<void> ok = shape.keys(object, what, {"path"}, {"opacity", "place", "shown"});
        !ok) {
        return failed(ok.error());
    }
    // Dereferenced without a check, which relies on keys having demanded "path" just above.
    const Json::Member& path = *object.member(QStringLiteral("path"));
    if (path.value.kind != Kind::String || path.value.string.isEmpty()) {
        return shape.error(path.value.at,
                           QStringLiteral("the picture's \"path\" must name a picture"));
    }
    map.picture = resolved(path.value.string, frontLineFile);
    if (const Json::Member* shown = object.member(QStringLiteral("shown"))) {
        const Result<bool> on = boolean(shape, *shown, named("the picture's"));
        if (!on) {
            return failed(on.error());
        }
        map.pictureShown = *on;
    }
    if (const Json::Member* opacity = object.member(QStringLiteral("opacity"))) {
        const Result<int> percent = shape.wholeNumber(
            *opacity, [] { return QStringLiteral("the picture's"); }, 0, 100);
        if (!percent) {
            return failed(percent.error());
        }
        map.opacity = *percent;
    }
    if (const Json::Member* at = object.member(QStringLiteral("place"))) {
        const Result<WorldFile::Place> p = place(shape, *at);
        if (!p) {
            return failed(p.error());
        }
        map.place = *p;
    }
    return {};
}

// Both keys may be left out, and each one missing leaves the map's own starting value.
Result<void> snap(const JsonShape& shape, const Value& object, ScenarioMap& map) {
    const auto what = [] { return QStringLiteral("\"snap\""); };
    if (const Result<void> ok = shape.keys(object, what, {}, {"step", "toPoints"}); !ok) {
        return failed(ok.error());
    }
    if (const Json::Member* step = object.member(QStringLiteral("step"))) {
        // Compared as a floating-point number before the conversion to int, so 5.5 is refused
        // rather than cut down to 5.
        if (step->value.kind != Kind::Number ||
            (step->value.number != 1 && step->value.number != 5 && step->value.number != 10)) {
            return shape.error(step->value.at,
                               QStringLiteral("the snap's \"step\" must be 1, 5 or 10"));
        }
        map.snapStep = int(step->value.number);
    }
    if (const Json::Member* points = object.member(QStringLiteral("toPoints"))) {
        const Result<bool> on = boolean(shape, *points, what());
        if (!on) {
            return failed(on.error());
        }
        map.snapToPoints = *on;
    }
    return {};
}

// Appends the references in the order of the file, without dropping duplicates. An item is either
// a path alone or an object with a path and, if wanted, its own opacity and shown.
Result<void> references(const JsonShape& shape, const Json::Member& m, const QString& frontLineFile,
                        ScenarioMap& map) {
    if (m.value.kind != Kind::Array) {
        return shape.error(m.value.at, QStringLiteral("\"references\" must be an array, not %1")
                                           .arg(Value::kindName(m.value.kind)));
    }
    for (const Value& item : m.value.items) {
        ScenarioMap::Reference reference;
        const Value* path = &item;  // a path alone: shown, at the usual opacity
        if (item.kind == Kind::Object) {
            const auto what = [] { return QStringLiteral("a reference"); };
            if (const Result<void> ok = shape.keys(item, what, {"path"}, {"opacity", "shown"});
                !ok) {
                return failed(ok.error());
            }
            // From here both forms share the check below; an item that is neither an object nor a
            // string also ends there, as `path` still points at the item itself.
            path = &item.member(QStringLiteral("path"))->value;
            if (const Json::Member* shown = item.member(QStringLiteral("shown"))) {
                const Result<bool> on = boolean(shape, *shown, named("a reference's"));
                if (!on) {
                    return failed(on.error());
                }
                reference.shown = *on;
            }
            if (const Json::Member* opacity = item.member(QStringLiteral("opacity"))) {
                const Result<int> percent = shape.wholeNumber(
                    *opacity, [] { return QStringLiteral("a reference's"); }, 0, 100);
                if (!percent) {
                    return failed(percent.error());
                }
                reference.opacity = *percent;
            }
        }
        if (path->kind != Kind::String || path->string.isEmpty()) {
            return shape.error(path->at, QStringLiteral("each of \"references\" must name a "
                                                        "front-line file"));
        }
        reference.path = resolved(path->string, frontLineFile);
        map.references.push_back(std::move(reference));
    }
    return {};
}

// How the map file names a file: by its path from the front-line file's folder, so that the
// scenario's folder can move or be cloned elsewhere, or absolute on another file system.
QString asNamed(const QString& path, const QString& frontLineFile) {
    const QString folder = TypedPath::folderOf(TypedPath::absolute(frontLineFile));
    // The reverse of resolved: with the folder /s/a, /s/maps/x.jpg is written as ../maps/x.jpg.
    return sameFileSystem(folder, path) ? QDir(folder).relativeFilePath(path) : path;
}

// A number as the file keeps it: an integer without a fraction, -0 as 0.
nlohmann::json number(double v) {
    if (v == 0) {
        return 0;
    }
    // Below 1e15 a double holds whole numbers exactly and they fit a long long, so the cast loses
    // nothing: 2.0 is written as 2, while 0.5 stays as it is.
    if (std::abs(v) < 1e15 && std::floor(v) == v) {
        return static_cast<long long>(v);
    }
    return v;
}

}  // namespace

QString pathFor(const QString& frontLineFile) {
    return frontLineFile + QStringLiteral(".korvane");
}

Result<ScenarioMap> parse(const QByteArray& text, const QString& frontLineFile,
                          const QString& source) {
    const JsonShape shape(text, source);
    const Result<Value, Json::Error> document = Json::read(text);
    if (!document) {
        return shape.error(document.error().at, document.error().message);
    }
    if (const Result<void> ok =
            shape.keys(*document, [] { return QStringLiteral("the map file"); }, {"version"},
                       {"grid", "movesNoted", "picture", "references", "snap"});
        !ok) {
        return failed(ok.error());
    }
    const Json::Member& version = *document->member(QStringLiteral("version"));
    // Tested before the values of the other members are read, since their meaning hangs on the
    // version.
    if (version.value.kind != Kind::Number || version.value.number != kVersion) {
        return shape.error(version.value.at,
                           QStringLiteral("\"version\" must be %1: this is another kind of map "
                                          "file, or one of a later Korvane")
                               .arg(kVersion));
    }
    // Starts from the defaults, which stand for each key left out; the map is returned only when
    // every section present has been read without error.
    ScenarioMap map;
    if (const Json::Member* grid = document->member(QStringLiteral("grid"))) {
        const Result<bool> shown = boolean(shape, *grid, named("the map file's"));
        if (!shown) {
            return failed(shown.error());
        }
        map.gridShown = *shown;
    }
    if (const Json::Member* moves = document->member(QStringLiteral("movesNoted"))) {
        const Result<int> from = shape.wholeNumber(
            *moves, [] { return QStringLiteral("the map file's"); }, 1, kLongestMove);
        if (!from) {
            return failed(from.error());
        }
        map.movesNotedFrom = *from;
    }
    if (const Json::Member* p = document->member(QStringLiteral("picture"))) {
        if (const Result<void> ok = picture(shape, p->value, frontLineFile, map); !ok) {
            return failed(ok.error());
        }
    }
    if (const Json::Member* s = document->member(QStringLiteral("snap"))) {
        if (const Result<void> ok = snap(shape, s->value, map); !ok) {
            return failed(ok.error());
        }
    }
    if (const Json::Member* r = document->member(QStringLiteral("references"))) {
        if (const Result<void> ok = references(shape, *r, frontLineFile, map); !ok) {
            return failed(ok.error());
        }
    }
    return map;
}

// Fails as a whole, rather than leaving an entry out, when a reference or the picture has a name
// that is not UTF-8 or the place holds a number that is not finite.
Result<QByteArray> format(const ScenarioMap& map, const QString& frontLineFile) {
    // nlohmann's objects keep their keys sorted.
    nlohmann::json document = {
        {"grid", map.gridShown},
        {"references", nlohmann::json::array()},
        {"snap", {{"step", map.snapStep}, {"toPoints", map.snapToPoints}}},
        {"version", kVersion},
    };
    // parse gives a missing key the same default, so the value survives the round trip; changing
    // that default changes what files without the key mean.
    if (map.movesNotedFrom != ScenarioMap{}.movesNotedFrom) {
        document["movesNoted"] = map.movesNotedFrom;  // left out as it starts, as before it
    }
    for (const ScenarioMap::Reference& reference : map.references) {
        if (FileName::hasKeptBytes(reference.path)) {
            return failed(QStringLiteral("the name %1 is not UTF-8, which a map file cannot hold")
                              .arg(FrontLineFile::quotedName(reference.path)));
        }
        document["references"].push_back(
            {{"opacity", reference.opacity},
             {"path", asNamed(reference.path, frontLineFile).toStdString()},
             {"shown", reference.shown}});
    }
    // The opacity, shown and place belong to the picture's object, so without a picture none of
    // them is written.
    if (!map.picture.isEmpty()) {
        if (FileName::hasKeptBytes(map.picture)) {
            return failed(QStringLiteral("the picture's name %1 is not UTF-8, which a map file "
                                         "cannot hold")
                              .arg(FrontLineFile::quotedName(map.picture)));
        }
        const QString path = asNamed(map.picture, frontLineFile);
        nlohmann::json picture = {{"opacity", map.opacity}, {"path", path.toStdString()}};
        // Reads back rightly only while ScenarioMap starts with the picture shown.
        if (!map.pictureShown) {
            picture["shown"] = false;  // left out while shown, as map files before it have it
        }
        if (map.place) {
            const WorldFile::Place& p = *map.place;
            for (const double v : {p.a, p.d, p.b, p.e, p.c, p.f}) {
                // nlohmann writes NaN and infinity as null, which place would refuse on the next
                // reading, so they are stopped here.
                if (!std::isfinite(v)) {
                    return failed(QStringLiteral("the picture's place holds a number that the "
                                                 "map file cannot hold (%1)")
                                      .arg(v));
                }
            }
            picture["place"] = {number(p.a), number(p.d), number(p.b),
                                number(p.e), number(p.c), number(p.f)};
        }
        document["picture"] = std::move(picture);
    }
    const std::string text = document.dump(2);
    // dump ends without a newline; the one added makes the last line complete for text tools.
    return QByteArray(text.data(), qsizetype(text.size())) + '\n';
}

// Three outcomes are kept apart: an empty optional when there is no map file, an error when it
// cannot be read, and otherwise its bytes with a map that may itself be an error.
Result<std::optional<OnDisk>> readBeside(const QString& frontLineFile) {
    const QString path = pathFor(frontLineFile);
    // Without a "/" lastIndexOf gives -1, so mid starts at 0 and takes the whole name.
    const QString source = FrontLineFile::printableName(path.mid(path.lastIndexOf(u'/') + 1));
    // One byte over the limit is asked for, so that a file of exactly 1048576 bytes, which is
    // accepted, can be told from a longer one.
    const auto file = PosixIo::readRegularFile(FileName::encode(path), kLongest + 1);
    if (!file) {
        const PosixIo::ReadFailure& why = file.error();
        // Only a failure to open with ENOENT means that there is no map file; other failures are
        // reported, so that a file which exists but cannot be read is not taken for a missing one.
        if (why.stage == PosixIo::ReadFailure::Stage::Open && why.error == ENOENT) {
            return std::optional<OnDisk>();
        }
        return failed(QStringLiteral("%1 cannot be read: %2")
                          .arg(source, why.stage == PosixIo::ReadFailure::Stage::NotRegular
                                           ? QStringLiteral("it is not a regular file")
                                           : QString::fromLocal8Bit(std::strerror(why.error))));
    }
    OnDisk read;
    read.bytes = file->bytes;
    // The error goes into read.map and not into the function's own result, so the caller still
    // gets the bytes, as it does when parse fails.
    if (file->bytes.size() > kLongest) {
        read.map = failed(QStringLiteral("%1 is longer than a map file is (more than %2 bytes)")
                              .arg(source)
                              .arg(kLongest));
    } else {
        read.map = parse(file->bytes, TypedPath::absolute(frontLineFile), source);
    }
    return std::optional<OnDisk>(std::move(read));
}

}  // namespace MapFile
