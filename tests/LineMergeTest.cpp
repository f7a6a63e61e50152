// The merge of one line as a sequence of points, against a model of the rule: two sides that
// change stretches of the base that do not meet (moves, insertions, deletions, visible flags)
// always merge cleanly to the base with both changes made; the same change on both sides is
// taken once; different changes to one stretch clash.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>

#include "frontline/LineMerge.h"

namespace {

using LineMerge::Line;
using LineMerge::Point;

struct Stretch {
    int from = 0;  // the base's points [from, to) become `with`
    int to = 0;
    Line with;
};

// The model: the base with each stretch replaced, the later one first so that the earlier
// one's positions still hold.
Line applied(Line base, std::vector<Stretch> stretches) {
    std::sort(stretches.begin(), stretches.end(),
              [](const Stretch& a, const Stretch& b) { return a.from > b.from; });
    for (const Stretch& s : stretches) {
        base.erase(base.begin() + s.from, base.begin() + s.to);
        base.insert(base.begin() + s.from, s.with.begin(), s.with.end());
    }
    return base;
}

class Points {
  public:
    explicit Points(unsigned seed) : m_random(seed) {}
    int number(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }
    // A point no line of this round has held yet.
    Point fresh() {
        for (;;) {
            const Point p{qint16(number(-2560, 2560)), qint16(number(-7040, -5760)),
                          number(0, 1) == 1};
            if (m_used.insert({p.fileX, p.fileY, p.visible}).second) {
                return p;
            }
        }
    }
    Line fresh(int count) {
        Line line;
        for (int i = 0; i < count; ++i) {
            line.push_back(fresh());
        }
        return line;
    }
    // What a side does to base's points [from, to): moves them, shows or hides them, deletes
    // them, or puts new points in (where from == to, an insertion).
    Stretch edit(const Line& base, int from, int to) {
        Stretch s{from, to, {}};
        switch (number(0, 3)) {
            case 0:  // moved
                s.with = fresh(to - from);
                break;
            case 1:  // shown or hidden
                for (int i = from; i < to; ++i) {
                    Point p = base[std::size_t(i)];
                    p.visible = !p.visible;
                    m_used.insert({p.fileX, p.fileY, p.visible});
                    s.with.push_back(p);
                }
                break;
            case 2:  // deleted
                break;
            default:  // replaced by others, more or fewer
                s.with = fresh(number(0, 3));
                break;
        }
        if (s.with == Line(base.begin() + from, base.begin() + to)) {
            s.with.push_back(fresh());  // an edit that changes nothing is none
        }
        return s;
    }

    // Edits of two stretches with at least one base point between them that neither touches,
    // or none when the first stretch drawn leaves no room for that.
    std::optional<std::pair<Stretch, Stretch>> twoApart(const Line& base) {
        const int n = int(base.size());
        const int firstFrom = number(0, n - 1);
        const int firstTo = number(firstFrom, n - 1);
        if (firstTo + 1 > n) {
            return std::nullopt;
        }
        const int secondFrom = number(firstTo + 1, n);
        const int secondTo = number(secondFrom, n);
        Stretch first = edit(base, firstFrom, firstTo);
        Stretch second = edit(base, secondFrom, secondTo);
        return std::pair(std::move(first), std::move(second));
    }

  private:
    std::mt19937 m_random;
    std::set<std::tuple<int, int, bool>> m_used;
};

}  // namespace

TEST(LineMerge, ChangesToStretchesThatDoNotMeetAlwaysMergeToBothChanges) {
    for (unsigned round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        Points points(round);
        const Line base = points.fresh(points.number(1, 24));
        const auto edits = points.twoApart(base);
        if (!edits) {
            continue;
        }
        const auto& [first, second] = *edits;
        const Line ours = applied(base, {first});
        const Line theirs = applied(base, {second});
        const Line both = applied(base, {first, second});
        for (const auto& [a, b] : {std::pair{ours, theirs}, std::pair{theirs, ours}}) {
            const LineMerge::Outcome out = LineMerge::merge(base, a, b);
            EXPECT_TRUE(out.clashes.empty()) << "stretches " << first.from << "-" << first.to
                                             << " and " << second.from << "-" << second.to;
            ASSERT_EQ(out.merged, both);
        }
        // The same change on both sides once; one side's change alone as it is.
        EXPECT_EQ(LineMerge::merge(base, ours, ours).merged, ours);
        EXPECT_TRUE(LineMerge::merge(base, ours, ours).clashes.empty());
        EXPECT_EQ(LineMerge::merge(base, base, theirs).merged, theirs);
    }
}

TEST(LineMerge, DifferentChangesToTheSameOrTouchingStretchesClash) {
    const Line base = {{0, -7000, false},
                       {40, -7000, false},
                       {80, -7000, true},
                       {120, -7000, false},
                       {160, -7000, false}};
    Line moved2 = base;
    moved2[2].fileX = 84;
    Line movedOther2 = base;
    movedOther2[2].fileX = 88;
    Line moved3 = base;
    moved3[3].fileX = 124;
    Line inserted = base;  // a point between points 03 and 04
    inserted.insert(inserted.begin() + 3, Point{100, -6990, false});
    Line deleted2 = base;
    deleted2.erase(deleted2.begin() + 2);
    const struct {
        const char* what;
        Line ours, theirs;
        LineMerge::Clash clash;
    } cases[] = {
        {"the same point moved differently",
         moved2,
         movedOther2,
         {2, 3, {base[2]}, {moved2[2]}, {movedOther2[2]}}},
        {"neighbours moved",
         moved2,
         moved3,
         {2, 4, {base[2], base[3]}, {moved2[2], base[3]}, {base[2], moved3[3]}}},
        {"a point moved and one deleted beside it",
         moved3,
         deleted2,
         {2, 4, {base[2], base[3]}, {base[2], moved3[3]}, {base[3]}}},
        {"a point moved and another inserted after it",
         moved2,
         inserted,
         {2, 3, {base[2]}, {moved2[2]}, {base[2], inserted[3]}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LineMerge::Outcome out = LineMerge::merge(base, c.ours, c.theirs);
        ASSERT_EQ(out.clashes.size(), 1u);
        EXPECT_EQ(out.clashes[0], c.clash);
    }
}

TEST(LineMerge, TheChangesFromOneLineToAnotherAreTheStretchesThatWereEdited) {
    const Point a{1, 1, true}, b{2, 2, true}, c{3, 3, true}, d{4, 4, true}, x{9, 9, false};
    const Point hiddenB{2, 2, false};
    using Changes = std::vector<LineMerge::Change>;
    const struct {
        const char* what;
        Line from, to;
        Changes changes;
    } cases[] = {
        {"the same line", {a, b, c}, {a, b, c}, {}},
        {"a point put in", {a, b, c}, {a, x, b, c}, {{1, 1, 1, 2}}},
        {"a point taken out", {a, b, c}, {a, c}, {{1, 2, 1, 1}}},
        {"one put in, another taken out", {a, b, c, d}, {a, x, b, d}, {{1, 1, 1, 2}, {2, 3, 3, 3}}},
        {"a point hidden", {a, b, c}, {a, hiddenB, c}, {{1, 2, 1, 2}}},
        {"from nothing", {}, {a, b}, {{0, 0, 0, 2}}},
        {"to nothing", {a, b}, {}, {{0, 2, 0, 0}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(LineMerge::changes(k.from, k.to), k.changes);
    }
    // Over random edits of two stretches apart: exactly those two, where the edit put them.
    for (unsigned round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        Points points(round);
        const Line base = points.fresh(points.number(1, 24));
        const auto edits = points.twoApart(base);
        if (!edits) {
            continue;
        }
        const auto& [first, second] = *edits;
        const int firstFrom = first.from, firstTo = first.to;
        const int secondFrom = second.from, secondTo = second.to;
        const Line edited = applied(base, {first, second});
        const int grown = int(first.with.size()) - (firstTo - firstFrom);
        const Changes expected{{firstFrom, firstTo, firstFrom, firstFrom + int(first.with.size())},
                               {secondFrom, secondTo, secondFrom + grown,
                                secondFrom + grown + int(second.with.size())}};
        const Changes found = LineMerge::changes(base, edited);
        ASSERT_EQ(found, expected);
        // Undone stretch by stretch, they give back the line they came from.
        std::vector<Stretch> back;
        for (const LineMerge::Change& change : found) {
            back.push_back({change.bFrom, change.bTo,
                            Line(base.begin() + change.aFrom, base.begin() + change.aTo)});
        }
        EXPECT_EQ(applied(edited, back), base);
    }
}
