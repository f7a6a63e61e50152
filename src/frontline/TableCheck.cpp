/*
 * Checks front lines in three layers: the lines as a reader takes them, the whole table, and the
 * grid being edited. `linesOf` splits each line at its first empty slot, `ofLines` runs the point
 * and geometry checks on the result, `ofTable` adds points the file cannot hold, and `withGrid`
 * merges in what `ofGrid` finds by comparing typed texts with stored slots. `lyingOn` reads the
 * bits that `crossings` gathers, so `crossings` must have run over all pairs before it. Findings
 * count lines from 1 and rows from 0; only their sentences count points from 1.
 */
#include "frontline/TableCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <QStringList>

#include "frontline/NumberText.h"
#include "frontline/UnitConversion.h"

namespace TableCheck {

namespace {

using Severity = CheckFinding::Severity;
using Kind = CheckFinding::Kind;

// Both edges belong to the map: a point at 640, 320 is inside, one at 641, 320 is off it. The
// OffTheMap sentence spells out the same limits, so they have to change together.
constexpr int kMapWidth = 640;
constexpr int kMapHeight = 320;

// Leaves `otherLine`, `x` and `y` at their defaults; the checks that compare two stretches or
// lines fill them in afterwards.
CheckFinding finding(Severity severity, Kind kind, int line, int row, QString text) {
    CheckFinding f;
    f.severity = severity;
    f.kind = kind;
    f.line = line;
    f.row = row;
    f.text = std::move(text);
    return f;
}

// What of a point the file cannot hold, or nothing.
QString unholdable(const FrontPoint& p) {
    // The conversion itself is asked, so this check cannot drift from the limits it names. Both
    // axes are tried, and a point wrong in both gets one text joined by "and".
    QStringList problems;
    if (!UnitConversion::GridToFileX(p.x)) {
        problems << QStringLiteral("X %1 is outside %2 to %3")
                        .arg(p.x)
                        .arg(UnitConversion::kMinGridXToFile)
                        .arg(UnitConversion::kMaxGridXToFile);
    }
    if (!UnitConversion::GridToFileY(p.y)) {
        problems << QStringLiteral("Y %1 is outside %2 to %3")
                        .arg(p.y)
                        .arg(UnitConversion::kMinGridYToFile)
                        .arg(UnitConversion::kMaxGridYToFile);
    }
    // Joining no problems gives an empty string, which the callers read as "can be held". Empty
    // slots are not exempt here; the callers test for them.
    return problems.join(QStringLiteral(" and "));
}

CheckFinding cannotBeHeld(int line, int row, const QString& problem) {
    return finding(Severity::Error, Kind::CannotBeHeld, line, row,
                   problem + QStringLiteral(", which the file cannot hold: Save will refuse "
                                            "until it is changed"));
}

// ---- lines that cross

struct Segment {
    int row = 0;  // of its first point
    // Differences of 16-bit coordinates reach 65535 and their products about 4.3 billion, more
    // than 32 bits hold, so `side` needs 64-bit values to stay exact.
    std::int64_t x1, y1, x2, y2;
    // The box around the segment: `top` is the smaller Y and `bottom` the larger, whichever way
    // the segment runs.
    std::int64_t left, top, right, bottom;
};

// A line of n points gives n - 1 segments in row order. With no point or one point it gives none,
// so such a line takes no part in the geometry checks.
std::vector<Segment> segmentsOf(const StoredLine& line) {
    std::vector<Segment> out;
    for (std::size_t i = 1; i < line.read.size(); ++i) {
        const FrontPoint& a = line.read[i - 1];
        const FrontPoint& b = line.read[i];
        out.push_back({int(i - 1), a.x, a.y, b.x, b.y, std::min(a.x, b.x), std::min(a.y, b.y),
                       std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    return out;
}

// The sign of the cross product tells on which side of the line through a and b the point p lies.
// For a (0, 0), b (10, 0) and p (5, 3) it is 10 * 3 - 0 * 5 = 30, so 1; p (5, -3) gives -1. Zero
// means p is on the endless line through a and b, not necessarily between them.
int side(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t px,
         std::int64_t py) {
    const std::int64_t cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// Tests only the box, so it proves that a point is on the segment only together with a `side` of
// 0. The point (20, 0) is in line with (0, 0) to (10, 0), but this rules it out.
bool within(const Segment& s, std::int64_t x, std::int64_t y) {
    return x >= s.left && x <= s.right && y >= s.top && y <= s.bottom;
}

// Which of the four ends lie on the other segment, as bits: s's first and second end (1, 2),
// t's (4, 8).
using Ends = unsigned;

// Whether the two cross at a point inside both: lines that only touch or share a point (two
// fronts that meet) do not count. `on` gets the ends that lie on the other segment.
bool crossAt(const Segment& s, const Segment& t, double& x, double& y, Ends* on = nullptr) {
    // The comparisons are strict so that boxes sharing an edge go on to the exact test, where
    // touching ends are recorded. On this early return `on` is not written, so the caller must
    // have set it to 0.
    if (s.right < t.left || t.right < s.left || s.bottom < t.top || t.bottom < s.top) {
        return false;
    }
    const int a = side(s.x1, s.y1, s.x2, s.y2, t.x1, t.y1);
    const int b = side(s.x1, s.y1, s.x2, s.y2, t.x2, t.y2);
    const int c = side(t.x1, t.y1, t.x2, t.y2, s.x1, s.y1);
    const int d = side(t.x1, t.y1, t.x2, t.y2, s.x2, s.y2);
    if (on) {
        *on = (c == 0 && within(t, s.x1, s.y1) ? 1U : 0U) |
              (d == 0 && within(t, s.x2, s.y2) ? 2U : 0U) |
              (a == 0 && within(s, t.x1, t.y1) ? 4U : 0U) |
              (b == 0 && within(s, t.x2, t.y2) ? 8U : 0U);
    }
    // A product is -1 only when the two ends lie strictly on opposite sides. It is 0 when an end
    // is on the other's line and 1 when both are on one side. Parallel segments never pass, which
    // keeps the divisor below from being zero.
    if (a * b >= 0 || c * d >= 0) {
        return false;
    }
    const double dx = double(s.x2 - s.x1), dy = double(s.y2 - s.y1);
    const double ex = double(t.x2 - t.x1), ey = double(t.y2 - t.y1);
    // `along` is the share of s covered before the crossing. For s (0, 0) to (10, 10) and t (0,
    // 10) to (10, 0) it is -100 / -200 = 0.5, which puts the crossing at (5, 5).
    const double along =
        (double(t.x1 - s.x1) * ey - double(t.y1 - s.y1) * ex) / (dx * ey - dy * ex);
    x = double(s.x1) + along * dx;
    y = double(s.y1) + along * dy;
    return true;
}

// Of each line, its points that lie on each other line, a bit a row: found by the crossings'
// own comparisons of the two lines' segments.
using OnOther = std::array<std::array<std::uint32_t, 20>, 20>;

// Whole values are shown without decimals and others with one: 12 gives "12", 12.5 gives "12.5".
QString place(double value) {
    return QString::number(value, 'f', value == std::floor(value) ? 0 : 1);
}

// Reports at most one finding for each pair of lines, placed at the first crossing along the
// lower-numbered line, and counts the rest. Along the way it sets the bits in `onOther`, which the
// caller must pass in zeroed because bits are only ever added.
void crossings(const StoredLines& lines, std::vector<CheckFinding>& out, bool firstOnly,
               OnOther& onOther) {
    std::array<std::vector<Segment>, 20> segments;
    std::array<Segment, 20> bounds{};
    for (std::size_t n = 0; n < lines.size(); ++n) {
        segments[n] = segmentsOf(lines[n]);
        if (segments[n].empty()) {
            continue;
        }
        Segment& b = bounds[n];
        // The box starts from a real segment, not from zeros: a line between X 100 and 200 would
        // otherwise get a box reaching back to 0 and be compared with lines far from it.
        b = segments[n].front();
        for (const Segment& s : segments[n]) {
            b.left = std::min(b.left, s.left);
            b.top = std::min(b.top, s.top);
            b.right = std::max(b.right, s.right);
            b.bottom = std::max(b.bottom, s.bottom);
        }
    }
    for (std::size_t a = 0; a < lines.size(); ++a) {
        for (std::size_t b = a + 1; b < lines.size(); ++b) {
            if (segments[a].empty() || segments[b].empty()) {
                continue;
            }
            const Segment& ba = bounds[a];
            const Segment& bb = bounds[b];
            // Lines whose boxes are apart can neither cross nor touch, so their bits rightly stay
            // 0. This saves up to 28 * 28 = 784 segment comparisons for a pair of full lines.
            if (ba.right < bb.left || bb.right < ba.left || ba.bottom < bb.top ||
                bb.bottom < ba.top) {
                continue;
            }
            int count = 0;
            CheckFinding first;
            for (const Segment& s : segments[a]) {
                for (const Segment& t : segments[b]) {
                    double x = 0, y = 0;
                    Ends on = 0;
                    const bool crossed = crossAt(s, t, x, y, &on);
                    // A segment's ends are the points of rows `row` and `row + 1`, so end bit 2 on
                    // the segment of row 4 sets bit 5. Bits are OR-ed because an inner point
                    // belongs to two segments and needs to lie on the other line in only one
                    // comparison. The last row, 28, still fits in 32 bits.
                    onOther[a][b] |=
                        ((on & 1U) ? 1U << s.row : 0U) | ((on & 2U) ? 1U << (s.row + 1) : 0U);
                    onOther[b][a] |=
                        ((on & 4U) ? 1U << t.row : 0U) | ((on & 8U) ? 1U << (t.row + 1) : 0U);
                    if (!crossed) {
                        continue;
                    }
                    // Later crossings only raise the count; the place and row stay those of the
                    // first.
                    if (count++ == 0) {
                        first = finding(Severity::Warning, Kind::Crossing, int(a + 1), s.row, {});
                        first.otherLine = int(b + 1);
                        first.x = x;
                        first.y = y;
                    }
                    // Leaving here abandons `onOther` half filled. That does no harm because
                    // `ofLines` then returns before `lyingOn` would read it.
                    if (firstOnly) {
                        out.push_back(std::move(first));  // its sentence is not needed
                        return;
                    }
                }
            }
            if (count == 0) {
                continue;
            }
            // The sentence waits until both segment loops are done, since only then is the count
            // final: three crossings read "and 2 more places", two read "and 1 more place".
            first.text = QStringLiteral(
                             "line %1 crosses line %2 at grid %3, %4%5: fronts that cross are a "
                             "design error the target program does not catch; move a point of "
                             "one of them")
                             .arg(first.line)
                             .arg(first.otherLine)
                             .arg(place(first.x), place(first.y),
                                  count > 1 ? QStringLiteral(" and %1 more place%2")
                                                  .arg(count - 1)
                                                  .arg(count > 2 ? QStringLiteral("s") : QString())
                                            : QString());
            out.push_back(std::move(first));
        }
    }
}

// Turns a row counted from 0 into the two-digit point number shown to the user: row 0 is "01", row
// 28 is "29".
QString pointName(int row) {
    return QStringLiteral("%1").arg(row + 1, 2, 10, QChar(u'0'));
}

// A line that crosses itself, as the merge of two edits can make one: segments two or more
// apart that cross (neighbours share a point, which is no crossing).
void selfCrossings(const StoredLines& lines, std::vector<CheckFinding>& out, bool firstOnly) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<Segment> segments = segmentsOf(lines[n]);
        int count = 0;
        CheckFinding first;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            // Starting two further on leaves out the neighbour and also takes each pair once, in
            // the order of the line.
            for (std::size_t j = i + 2; j < segments.size(); ++j) {
                double x = 0, y = 0;
                if (!crossAt(segments[i], segments[j], x, y)) {
                    continue;
                }
                if (count++ == 0) {
                    first = finding(Severity::Warning, Kind::SelfCrossing, int(n + 1),
                                    segments[i].row, {});
                    first.otherLine = int(segments[j].row);  // kept for the sentence
                    first.x = x;
                    first.y = y;
                }
            }
        }
        if (count == 0) {
            continue;
        }
        const int i = first.row;
        const int j = first.otherLine;
        // `otherLine` only carried the second stretch's row this far. It is cleared before the
        // finding is handed on, or readers would take that row for the number of another line.
        // Rows 2 and 7 read as "points 03–04 and 08–09".
        first.otherLine = 0;
        first.text = QStringLiteral(
                         "line %1 crosses itself between points %2–%3 and %4–%5%6: "
                         "a front that crosses itself is a design error the target "
                         "program does not catch; move a point of one of the two "
                         "stretches")
                         .arg(first.line)
                         .arg(pointName(i), pointName(i + 1), pointName(j), pointName(j + 1),
                              count > 1 ? QStringLiteral(" and %1 more place%2")
                                              .arg(count - 1)
                                              .arg(count > 2 ? QStringLiteral("s") : QString())
                                        : QString());
        out.push_back(std::move(first));
        if (firstOnly) {
            return;
        }
    }
}

// The first stretch of two or more points, one after the other, among `rows` (a bit a row):
// rows first..last, or none.
std::optional<std::pair<int, int>> firstStretch(std::uint32_t rows) {
    for (int row = 0; row + 1 < 32; ++row) {
        // Two neighbouring bits must be set, so a single touching point is passed over. With bits
        // 2, 5, 6 and 7 set, row 2 fails, row 5 matches and the stretch grows to 5..7. The loop
        // bounds keep the shifts below 32.
        if ((rows >> row & 3U) == 3U) {
            int last = row + 1;
            while (last + 1 < 32 && (rows >> (last + 1) & 1U)) {
                ++last;
            }
            return std::pair{row, last};
        }
    }
    return std::nullopt;
}

// A line lying on another, as a paste onto the wrong line leaves it: hidden under the other.
// When each lies on the other, the later line is named.
void lyingOn(const StoredLines& lines, const OnOther& onOther, std::vector<CheckFinding>& out,
             bool firstOnly) {
    for (std::size_t a = 0; a < lines.size(); ++a) {
        // Both orders of a pair are tried because lying on another line can be one-sided: a short
        // line along one long segment has its points on the long line, while the long line has
        // none of its points on the short one.
        for (std::size_t b = 0; b < lines.size(); ++b) {
            if (a == b) {
                continue;
            }
            const std::optional<std::pair<int, int>> stretch = firstStretch(onOther[a][b]);
            if (!stretch || (a < b && firstStretch(onOther[b][a]))) {
                continue;
            }
            CheckFinding f = finding(
                Severity::Warning, Kind::LiesOn, int(a + 1), stretch->first,
                QStringLiteral("line %1 lies on line %2 from point %3 to %4: the target program "
                               "draws one over the other, and only one shows; move line %1's "
                               "points, or delete them if they went to the wrong line")
                    .arg(a + 1)
                    .arg(b + 1)
                    .arg(pointName(stretch->first), pointName(stretch->second)));
            f.otherLine = int(b + 1);
            // The stretch's rows can index `read` directly: the bits come from segments of `read`,
            // which starts at row 0 and has no gaps.
            const FrontPoint& at = lines[a].read[std::size_t(stretch->first)];
            f.x = at.x;
            f.y = at.y;
            out.push_back(std::move(f));
            if (firstOnly) {
                return;
            }
        }
    }
}

// Orders by line, row and then severity in the order of its enum. The sort is stable, so findings
// equal in all three keep the order in which the checks added them.
void sortByPlace(std::vector<CheckFinding>& findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const CheckFinding& a, const CheckFinding& b) {
                         if (a.line != b.line) {
                             return a.line < b.line;
                         }
                         if (a.row != b.row) {
                             return a.row < b.row;
                         }
                         return a.severity < b.severity;
                     });
}

QString notANumber(const char* axis, const QString& text, NumberText::Failure failure) {
    // All three texts go into one `arg` call, which replaces the markers in a single pass, so a
    // "%3" typed into a cell is shown as typed and not filled in.
    return QStringLiteral(
               "%1 \"%2\" %3: Refresh and a line switch refuse the whole grid until it is "
               "corrected")
        .arg(QLatin1String(axis), text, NumberText::failureText(failure));
}

}  // namespace

QString behindTheEndText() {
    return QStringLiteral(
        "a point stored behind the line's end: it is written, but the target program stops "
        "reading at the end and never reads it; move it up to the end or delete it");
}

StoredLines linesOf(const FrontLineTable& table) {
    StoredLines lines;
    for (int n = 0; n < 20; ++n) {
        StoredLine& line = lines[std::size_t(n)];
        // Once set, this stays set for the rest of the line. With rows 0 and 1 filled, 2 empty and
        // 3 filled, `read` gets two points and row 3 goes to `behind`, which keeps the row number
        // because gaps make its index differ from the row.
        bool ended = false;
        for (int row = 0; row < PointGrid::kRows; ++row) {
            const FrontPoint& p = table.at(n, row);
            if (p.isEmpty()) {
                ended = true;
            } else if (!ended) {
                line.read.push_back(p);
            } else {
                line.behind.push_back({row, p});
            }
        }
    }
    return lines;
}

// The point-by-point checks come first and the comparisons of segments after them, so a caller
// asking with `firstOnly` is often spared the costly part. The finding it then gets is the first
// one found, not the first by place or severity.
std::vector<CheckFinding> ofLines(const StoredLines& lines, bool firstOnly) {
    std::vector<CheckFinding> out;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int line = int(n + 1);
        const StoredLine& l = lines[n];
        for (const StoredPoint& p : l.behind) {
            out.push_back(
                finding(Severity::Warning, Kind::BehindTheEnd, line, p.row, behindTheEndText()));
        }
        if (l.read.size() == 1) {
            // Row 0 is right without a search: a line read as one point has that point in its
            // first slot.
            out.push_back(finding(Severity::Note, Kind::OnePoint, line, 0,
                                  QStringLiteral("the line has a single point, which draws "
                                                 "nothing; add a second point or delete it")));
        }
        for (std::size_t row = 0; row < l.read.size(); ++row) {
            const FrontPoint& p = l.read[row];
            if (p.x < 0 || p.x > kMapWidth || p.y < 0 || p.y > kMapHeight) {
                out.push_back(finding(Severity::Note, Kind::OffTheMap, line, int(row),
                                      QStringLiteral("the point at grid %1, %2 lies outside the "
                                                     "map area (X 0 to 640, Y 0 to 320); move it "
                                                     "inside unless that was meant")
                                          .arg(p.x)
                                          .arg(p.y)));
            }
        }
    }
    if (firstOnly && !out.empty()) {
        out.resize(1);
        return out;
    }
    // Must start zeroed, as `crossings` only adds bits and a stray one would look like a point
    // lying on another line.
    OnOther onOther{};
    crossings(lines, out, firstOnly, onOther);
    if (firstOnly && !out.empty()) {
        return out;
    }
    selfCrossings(lines, out, firstOnly);
    if (firstOnly && !out.empty()) {
        return out;
    }
    lyingOn(lines, onOther, out, firstOnly);
    sortByPlace(out);
    return out;
}

std::vector<CheckFinding> ofTable(const FrontLineTable& table) {
    std::vector<CheckFinding> out = ofLines(linesOf(table));
    // Goes over the table's slots again and not over the split lines, so points behind a line's
    // end are checked in the same pass; they are written to the file as well.
    for (int n = 0; n < 20; ++n) {
        for (int row = 0; row < PointGrid::kRows; ++row) {
            const FrontPoint& p = table.at(n, row);
            if (const QString problem = unholdable(p); !p.isEmpty() && !problem.isEmpty()) {
                out.push_back(cannotBeHeld(n + 1, row, problem));
            }
        }
    }
    // The errors were appended behind findings that were already sorted, so the whole list needs
    // sorting again.
    sortByPlace(out);
    return out;
}

// Takes each row through the checks in a fixed order: no X, texts that do not convert, 0 and 0, a
// point the file cannot hold, and last a difference from the stored slot. The first two end the
// row, because without two numbers there is no point to judge. The later ones can add up: 0 and 0
// typed over a stored point with points after it gives both EndsTheLine and Uncommitted.
std::vector<CheckFinding> ofGrid(const PointGrid& grid, const FrontLineTable& table, int line) {
    std::vector<CheckFinding> out;
    // Guards the `line - 1` used as table index below; a line outside 1..20 gives no findings.
    if (line < 1 || line > 20) {
        return out;
    }
    std::array<GridRow, PointGrid::kRows> rows;
    for (int i = 0; i < PointGrid::kRows; ++i) {
        rows[std::size_t(i)] = grid.row(i);
    }
    // Whether a row after `row` holds a point, typed or stored.
    const auto pointsAfter = [&](int row) {
        for (int j = row + 1; j < PointGrid::kRows; ++j) {
            // A later row counts as soon as its X holds any text, converted or not. A row with X
            // cleared still counts if its slot stores a point, since a commit leaves that slot
            // alone.
            if (!rows[std::size_t(j)].x.isEmpty() || !table.at(line - 1, j).isEmpty()) {
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < PointGrid::kRows; ++i) {
        const GridRow& g = rows[std::size_t(i)];
        const FrontPoint& stored = table.at(line - 1, i);
        if (g.x.isEmpty()) {
            // A commit leaves the slot as it is.
            if (!stored.isEmpty()) {
                out.push_back(finding(
                    Severity::Error, Kind::ClearedX, line, i,
                    QStringLiteral("X is empty, so Refresh does not store the row: the stored "
                                   "point %1, %2 stays and comes back at the next show; type it "
                                   "again, or 0 and 0 to delete it (which ends the line there)")
                        .arg(stored.x)
                        .arg(stored.y)));
            } else if (!g.y.isEmpty() || g.visible) {
                // Reached only when the slot is empty too, so no stored point is at stake and a
                // note is enough. A row that is blank throughout gives no finding.
                out.push_back(finding(Severity::Note, Kind::NoX, line, i,
                                      QStringLiteral("the row has no X, so nothing of it is "
                                                     "stored; type an X or clear the row")));
            }
            continue;
        }
        const NumberText::Int16Result x = NumberText::textToInt16(g.x);
        const NumberText::Int16Result y = NumberText::textToInt16(g.y);
        if (!x || !y) {
            out.push_back(
                finding(Severity::Error, Kind::NotANumber, line, i,
                        !x ? notANumber("X", g.x, x.error()) : notANumber("Y", g.y, y.error())));
            continue;
        }
        // Built in the form of a table slot, with the tick as 1 or 0, so that it can be compared
        // with the stored point directly.
        const FrontPoint typed{*x, *y, qint16(g.visible ? 1 : 0)};
        if (typed.isEmpty() && pointsAfter(i)) {
            out.push_back(finding(Severity::Warning, Kind::EndsTheLine, line, i,
                                  QStringLiteral("0 and 0 delete the point and end the line "
                                                 "here: the points after it are stored but never "
                                                 "read; type other numbers or move the later "
                                                 "points up")));
        }
        if (const QString problem = unholdable(typed); !typed.isEmpty() && !problem.isEmpty()) {
            out.push_back(cannotBeHeld(line, i, problem));
        }
        // An empty point stores as the empty slot, whatever its tick.
        const bool same = typed.isEmpty() ? stored.isEmpty() : typed == stored;
        // 0 and 0 typed over an empty slot is no change, even with the tick set, while 0 and 0
        // over a stored 12, 40 is an edit still to be stored.
        if (!same) {
            out.push_back(finding(Severity::Note, Kind::Uncommitted, line, i,
                                  QStringLiteral("typed, not stored yet: Refresh, a line switch "
                                                 "or Save stores it")));
        }
    }
    return out;
}

std::vector<CheckFinding> ofAll(const FrontLineTable& table, const PointGrid& grid, int line) {
    return withGrid(ofTable(table), grid, table, line);
}

// The table's findings come by value, so a caller can keep its own list and pass a copy at each
// change of the grid. They stand first before the stable sort, so at the same place and severity
// they stay ahead of the grid's.
std::vector<CheckFinding> withGrid(std::vector<CheckFinding> out, const PointGrid& grid,
                                   const FrontLineTable& table, int line) {
    std::vector<CheckFinding> typed = ofGrid(grid, table, line);
    out.insert(out.end(), std::make_move_iterator(typed.begin()),
               std::make_move_iterator(typed.end()));
    sortByPlace(out);
    return out;
}

// Uncommitted rows do not count, as Save stores those itself. Only `ofGrid` produces the two kinds
// looked for, so findings of a table alone give false.
bool hasUnstoredEdits(const std::vector<CheckFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const CheckFinding& f) {
        return f.kind == Kind::ClearedX || f.kind == Kind::NotANumber;
    });
}

}  // namespace TableCheck
