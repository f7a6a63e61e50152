#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "frontline/Result.h"
#include "frontline/ScenarioMap.h"

// The map file beside a front-line file: FRNTLINE.DAT.korvane, which the target program never
// reads. JSON as frntline reads it (JsonReader), written with its keys sorted and one value a
// line, so that git diffs and merges it as text:
//
//   {"grid": true, "picture": {"opacity": 60, "path": "maps/earth.jpg", "place": [A, D, B, E, C,
//   F]}, "references": [], "snap": {"step": 1, "toPoints": false}, "version": 1}
//
// The picture is named by its path from the front-line file's folder ("/" between folders), or
// by an absolute path when it lies on another file system; its place, when given, is the six
// numbers of a world file in grid units. Every key but "version" may be left out.
namespace MapFile {

// No map file is longer than this.
constexpr qint64 kLongest = 1 << 20;

// The map file's name for a front-line file: its own name with ".korvane" added.
QString pathFor(const QString& frontLineFile);

// Reads a map file's bytes as the map of the front-line file at `frontLineFile` (absolute, for
// the picture's relative path). The error begins "SOURCE:LINE:COLUMN: " where that is known.
Result<ScenarioMap> parse(const QByteArray& text, const QString& frontLineFile,
                          const QString& source);

// The bytes of the map file for the front-line file at `frontLineFile` (absolute); fails only
// for a picture whose name is not UTF-8, which JSON cannot hold.
Result<QByteArray> format(const ScenarioMap& map, const QString& frontLineFile);

// What lies beside the front-line file: nothing when there is no map file, its bytes as read
// (for a writer to compare with), and what they say.
struct OnDisk {
    QByteArray bytes;
    Result<ScenarioMap> map = ScenarioMap{};
};
Result<std::optional<OnDisk>> readBeside(const QString& frontLineFile);

}  // namespace MapFile
