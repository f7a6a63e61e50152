/*
 * Holds grid rows in memory, blank until set, so grid code can run on them; bad indices throw
 * std::out_of_range.
 */
#pragma once

#include <array>

#include "frontline/PointGrid.h"

class MemoryPointGrid : public PointGrid {
  public:
    GridRow row(int i) const override { return m_rows.at(i); }
    void setRow(int i, const GridRow& row) override { m_rows.at(i) = row; }
    bool showAllLines() const override { return showAll; }

    bool showAll = false;

  private:
    std::array<GridRow, kRows> m_rows{};
};
