/*
 * Stores a grid row and signals its index if it changed.
 */
#include "session/GridRows.h"

void GridRows::setRow(int i, const GridRow& row) {
    GridRow& kept = m_rows.at(std::size_t(i));
    if (kept == row) {
        return;
    }
    kept = row;
    emit rowChanged(i);
}
