#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QRectF>
#include <QString>

#include "frontline/FrontLineTable.h"
#include "map/LinesItem.h"
#include "map/MapItems.h"

// The lines of a reference scenario, under the scenario's own: drawn as the other lines are, in
// the reference's colour, and never hit by a click or a band. It keeps what it was drawn from,
// so that a line of it can be taken into the table.
class ReferenceLines : public LinesItem {
  public:
    enum { Type = MapItems::kReference };
    int type() const override { return Type; }
    // `numbers`: the table line each of `lines` is (1..20).
    ReferenceLines(std::vector<Line> lines, std::vector<int> numbers, QString name,
                   const FrontLineTable& table)
        : LinesItem(std::move(lines)),
          m_numbers(std::move(numbers)),
          m_name(std::move(name)),
          m_table(table) {
        setAcceptedMouseButtons(Qt::NoButton);
    }

    const QString& name() const { return m_name; }
    const FrontLineTable& table() const { return m_table; }
    // The line drawn nearest to `at`, if one lies within `reach` (both in grid units), else 0.
    int lineNear(QPointF at, double reach) const;
    // The first and the last of line n's points (rows, as the target reads the line) that lie
    // in `area` (grid units), or none.
    std::optional<std::pair<int, int>> pointsIn(int n, const QRectF& area) const;

  private:
    std::vector<int> m_numbers;
    QString m_name;
    FrontLineTable m_table;
};
