#pragma once

#include "frontline/Module1.h"
#include "frontline/PointGrid.h"

// A line of the table as ShowLine would show it in the grid, read-only: what the map draws of
// the lines that are not current.
class TableLine : public PointGrid {
  public:
    TableLine(const Module1& module, qint16 line) : m_module(module), m_line(line) {}
    GridRow row(int i) const override { return m_module.shownRow(m_line, i); }
    void setRow(int, const GridRow&) override {}
    bool showAllLines() const override { return false; }

  private:
    const Module1& m_module;
    qint16 m_line;
};
