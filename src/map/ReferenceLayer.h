#pragma once

#include <vector>

#include <QColor>
#include <QString>

#include "frontline/FrontLineTable.h"

class Session;

// The other scenarios that the scenario's map shows under its lines, as the session reads them.
namespace ReferenceLayer {

struct Shown {
    QString name;   // short: the folder the file lies in ("SCEN01")
    QColor colour;  // dimmed as the map says
    FrontLineTable table;
    bool operator==(const Shown&) const = default;
};

// The references of the scenario's map that are shown and can be read, in the map's order.
std::vector<Shown> shownOf(const Session& session);

// A reference's short name, as the map and the history name it.
QString nameOf(const QString& path);

}  // namespace ReferenceLayer
