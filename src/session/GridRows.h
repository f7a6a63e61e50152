#pragma once

#include <array>

#include <QObject>

#include "frontline/PointGrid.h"

// The grid's 29 rows, the work's own: what ShowLine fills from the table, what the user types
// (through the editor, which shows them), what a map edit writes, and what CommitGrid stores.
// The editor is a view of them; nothing is read back from its fields.
class GridRows : public QObject, public PointGrid {
    Q_OBJECT
  public:
    GridRow row(int i) const override { return m_rows.at(std::size_t(i)); }
    // Filled from the table (ShowLine) or written as typed (a map edit, an undo): the views are
    // told which rows changed.
    void setRow(int i, const GridRow& row) override;
    void editRow(int i, const GridRow& row) override { setRow(i, row); }
    // Typed by the user into a view: that view shows it already, so no view is told.
    void type(int i, const GridRow& row) { m_rows.at(std::size_t(i)) = row; }

    // "Show all lines", read by the preview at the next ShowLine.
    bool showAllLines() const override { return m_showAll; }
    void setShowAllLines(bool on) { m_showAll = on; }

  signals:
    void rowChanged(int row);

  private:
    std::array<GridRow, kRows> m_rows{};
    bool m_showAll = false;
};
