#pragma once

#include <optional>

#include <QString>

#include "frontline/ScenarioMap.h"

// The pictures that earlier versions kept in the user's settings for each front-line file
// (where it lay and how strongly it showed), taken over once into that scenario's map, which its
// map file keeps from then on; forgotten from the settings once the map file holds them.
namespace LegacyPictures {

// The picture kept for the front-line file at `file` (absolute), or for a file of the same name
// whose picture, kept by a path from its folder, lies where that path leads from here (the two
// moved together); nothing when none is kept.
std::optional<ScenarioMap> of(const QString& file);

void forget(const QString& file);

}  // namespace LegacyPictures
