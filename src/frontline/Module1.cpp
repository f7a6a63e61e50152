/*
 * Moves points between the table and the grid. SwitchLine ties the steps together: CommitGrid
 * stores the typed rows, then the current line changes, then ShowLine refills the grid and calls
 * the listeners. The commit has to come first, because ShowLine overwrites the texts it reads.
 */
#include "frontline/Module1.h"

#include <array>

QString CommitError::message() const {
    const QString reason = NumberText::failureText(failure);
    return QStringLiteral(
               "Row %1: %2 \"%3\" %4. Nothing was stored; correct the row and try "
               "again.")
        .arg(PointGrid::rowLabel(row),
             field == Field::X ? QStringLiteral("X") : QStringLiteral("Y"), text, reason);
}

Result<void, CommitError> Module1::CommitGrid(const PointGrid& grid, qint16 line) {
    if (line < 1 || line > 20) {
        return {};
    }
    struct Pending {
        bool store = false;
        FrontPoint point;
    };
    // Converted rows wait here until all have passed; storing them at once would leave a line half
    // changed when a later row fails.
    std::array<Pending, PointGrid::kRows> pending{};
    for (int i = 0; i < PointGrid::kRows; ++i) {
        const GridRow row = grid.row(i);
        // X alone decides whether a row counts, so a Y typed without an X is passed over without
        // an error.
        if (row.x.isEmpty()) {
            continue;  // the slot keeps what it held
        }
        const NumberText::Int16Result x = NumberText::textToInt16(row.x);
        if (!x) {
            return failed(CommitError{i, CommitError::Field::X, row.x, x.error()});
        }
        const NumberText::Int16Result y = NumberText::textToInt16(row.y);
        if (!y) {
            return failed(CommitError{i, CommitError::Field::Y, row.y, y.error()});
        }
        pending[i] = {true, FrontPoint{*x, *y, static_cast<qint16>(row.visible)}};
    }
    for (int i = 0; i < PointGrid::kRows; ++i) {
        if (pending[i].store) {
            table.at(line - 1, i) = pending[i].point;
        }
    }
    return {};
}

GridRow Module1::shownRow(qint16 n, int i) const {
    if (n <= 0 || n > FrontLineTable::kLineSlots) {
        return {};
    }
    const FrontPoint& p = table.at(n - 1, i);
    if (p.isEmpty()) {
        return {};
    }
    return {NumberText::integerToText(p.x), NumberText::integerToText(p.y), p.paint == 1};
}

void Module1::ShowLine(qint16 n, PointGrid& grid) {
    if (n <= 0 || n > FrontLineTable::kLineSlots) {
        return;
    }
    for (int i = 0; i < PointGrid::kRows; ++i) {
        grid.setRow(i, shownRow(n, i));
    }
    // Called after the last row is set, so a listener sees the whole new line.
    for (const Listener& listener : m_listeners) {
        listener(grid);
    }
}

Result<void, CommitError> Module1::SwitchLine(PointGrid& grid, const QString& selectorText) {
    qint16 next = currentLine;
    if (!selectorText.isEmpty()) {
        const NumberText::Int16Result chosen =
            NumberText::doubleToInt16(NumberText::leadingNumber(selectorText));
        if (chosen) {
            next = *chosen;
        }
    }
    const qint16 target = currentLine != 0 ? currentLine : next;
    if (Result<void, CommitError> committed = CommitGrid(grid, target); !committed) {
        return committed;
    }
    // Set before ShowLine, so that a listener reading currentLine finds the line it is shown.
    currentLine = next;
    ShowLine(currentLine, grid);
    return {};
}
