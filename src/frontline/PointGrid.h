#pragma once

#include <QString>

// One row of the point grid as the editor shows it.
struct GridRow {
    QString x;
    QString y;
    bool visible = false;
    bool operator==(const GridRow&) const = default;
};

// The 29-row point grid that the line switch reads and writes. The editor window provides it
// over its text fields and check boxes; MemoryPointGrid keeps it in memory.
class PointGrid {
  public:
    static constexpr int kRows = 29;

    // The label of row (or point slot) i: "01" for row 0, two digits, as the editor shows it.
    static QString rowLabel(int i) { return QString::number(i + 1).rightJustified(2, u'0'); }

    virtual ~PointGrid();
    virtual GridRow row(int i) const = 0;
    virtual void setRow(int i, const GridRow& row) = 0;

    // A row changed as the user would change it: in the editor it is tinted until stored.
    virtual void editRow(int i, const GridRow& row) { setRow(i, row); }

    // Whether the line is to be drawn whole ("Show all lines") or only where a row is visible.
    virtual bool showAllLines() const = 0;
};
