#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QString>

#include "frontline/FrontLineTable.h"
#include "frontline/ScenarioMap.h"

// The other scenarios that the scenario's map shows under its lines: each read from its file,
// and read again only when that file changed on disk since.
class ReferenceLayer {
  public:
    struct Shown {
        QString name;   // short: the folder the file lies in ("SCEN01")
        QColor colour;  // dimmed as the map says
        FrontLineTable table;
        bool operator==(const Shown&) const = default;
    };

    // The references of `map` that are shown and can be read, in the map's order.
    std::vector<Shown> follow(const ScenarioMap& map);

    // A reference's short name, as the map and the history name it.
    static QString nameOf(const QString& path);

  private:
    struct Read {
        QDateTime modified;
        qint64 size = -1;
        std::optional<FrontLineTable> table;  // none: not a front-line file that can be read
    };
    std::map<QString, Read> m_read;
};
