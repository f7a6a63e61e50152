#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QString>

#include "frontline/FrontLineTable.h"
#include "frontline/ScenarioMap.h"

class Session;

// The other scenarios that the scenario's map shows under its lines, as the session reads them.
namespace ReferenceLayer {

struct Shown {
    QString name;   // short: the folder the file lies in ("SCEN01")
    QColor colour;  // dimmed as the map says
    FrontLineTable table;
    double width = 2;  // the lines' pens, in pixels
    bool operator==(const Shown&) const = default;
};

// The scenario that the last step left, as the map shows it: none when there is none, or when
// the map keeps it as a reference of its own.
std::optional<ScenarioMap::Reference> onionSkinOf(const Session& session);

// The onion skin, then the references of the scenario's map, that are shown and can be read.
std::vector<Shown> shownOf(const Session& session);

}  // namespace ReferenceLayer
