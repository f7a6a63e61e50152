// The three-way merge of front-line files, line by line: a line one side changed whole from it,
// a line both changed as a sequence of points, a conflict that keeps our line and says where
// and what; the tail and files that are no front-line files merged whole.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "frontline/FileMerge.h"
#include "frontline/FrontLineFormat.h"

namespace {

// Line 1 = (360,40) (365,55) (372,70) (368,85) (375,100); line 2 two points.
FrontLineTable base() {
    FrontLineTable t;
    const FrontPoint one[] = {
        {360, 40, 1}, {365, 55, 0}, {372, 70, 0}, {368, 85, 0}, {375, 100, 1}};
    for (int i = 0; i < 5; ++i) {
        t.at(0, i) = one[i];
    }
    t.at(1, 0) = {100, 100, 1};
    t.at(1, 1) = {200, 100, 1};
    return t;
}

// Line `line` (0-based) of a table with its points replaced.
FrontLineTable withLine(FrontLineTable t, int line, std::vector<FrontPoint> points) {
    // Goes through all slots and not just the given points, so old points behind a shorter list
    // are cleared. The table is a copy; the caller's stays as it is.
    for (int i = 0; i < FrontLineTable::kPointSlots; ++i) {
        t.at(line, i) = i < int(points.size()) ? points[std::size_t(i)] : FrontPoint{};
    }
    return t;
}

std::vector<FrontPoint> lineOne(std::initializer_list<int> keep,
                                std::vector<std::pair<int, FrontPoint>> changes = {}) {
    const FrontLineTable b = base();
    std::vector<FrontPoint> points;
    for (int i : keep) {
        points.push_back(b.at(0, i));
    }
    for (const auto& [at, p] : changes) {
        points.insert(points.begin() + at, p);
    }
    return points;
}

}  // namespace

// Runs each pair of changes both ways round. Changes with untouched points between them merge;
// changes that meet are a conflict.
TEST(FileMerge, EachLineTakesWhatBothSidesChangedInIt) {
    const FrontLineTable b = base();
    const FrontLineTable noFirst = withLine(b, 0, lineOne({1, 2, 3, 4}));
    const FrontLineTable noFifth = withLine(b, 0, lineOne({0, 1, 2, 3}));
    const FrontLineTable insertedFirst =
        withLine(b, 0, lineOne({0, 1, 2, 3, 4}, {{0, {355, 30, 0}}}));
    const FrontLineTable fifthMoved = withLine(b, 0, lineOne({0, 1, 2, 3}, {{4, {380, 105, 1}}}));
    const FrontLineTable appended = withLine(b, 0, lineOne({0, 1, 2, 3, 4}, {{5, {390, 110, 0}}}));
    const FrontLineTable otherLine = withLine(b, 1, {{100, 100, 1}, {210, 120, 1}});
    const FrontLineTable emptied = withLine(b, 0, {});
    const FrontLineTable thirdMoved = withLine(b, 0, lineOne({0, 1, 3, 4}, {{2, {373, 70, 0}}}));
    const FrontLineTable thirdMovedOtherwise =
        withLine(b, 0, lineOne({0, 1, 3, 4}, {{2, {372, 71, 0}}}));
    // The fourth point directly follows the third, with no unchanged point between the two
    // changes. That is why moving one on each side counts as a single conflict and not as two
    // clean changes.
    const FrontLineTable fourthMoved = withLine(b, 0, lineOne({0, 1, 2, 4}, {{3, {369, 86, 0}}}));
    const struct {
        const char* what;
        FrontLineTable ours, theirs, merged;
        int conflicts;
    } cases[] = {
        {"each side deletes another point", noFirst, noFifth, withLine(b, 0, lineOne({1, 2, 3})),
         0},
        {"an insertion at the start and a move at the end", insertedFirst, fifthMoved,
         withLine(b, 0, lineOne({0, 1, 2, 3}, {{0, {355, 30, 0}}, {5, {380, 105, 1}}})), 0},
        {"an append and a change of another line", appended, otherLine,
         withLine(appended, 1, {{100, 100, 1}, {210, 120, 1}}), 0},
        {"the same deletion on both sides", noFirst, noFirst, noFirst, 0},
        {"one side empties a line the other left alone", emptied, otherLine,
         withLine(otherLine, 0, {}), 0},
        {"both move the same point differently", thirdMoved, thirdMovedOtherwise, thirdMoved, 1},
        {"moves of two neighbouring points touch", thirdMoved, fourthMoved, thirdMoved, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool swapped : {false, true}) {
            const FrontLineTable& ours = swapped ? c.theirs : c.ours;
            const FrontLineTable& theirs = swapped ? c.ours : c.theirs;
            // The arguments are base, ours, theirs. The order of the last two decides whose line
            // stays in a conflict.
            const FileMerge::Outcome out =
                FileMerge::merge(encoded(b), encoded(ours), encoded(theirs));
            EXPECT_EQ(int(out.conflicts.size()), c.conflicts) << "swapped " << swapped;
            // A conflict keeps our line whole; a clean merge is the same from either side.
            EXPECT_EQ(out.merged, encoded(c.conflicts ? ours : c.merged)) << "swapped " << swapped;
        }
    }
}

TEST(FileMerge, ALineOneSideChangedKeepsItsBytesAndAFullMergeIsRefused) {
    // Bytes behind the end of a line, which the writer does not write: kept with that side's
    // line when only it changed the line.
    const QByteArray b = encoded(base());
    QByteArray ours = encoded(withLine(base(), 0, lineOne({1, 2, 3, 4})));
    const int behind = FrontLineFormat::recordOffset(0, 20);
    ours.replace(behind, 4, "kept");
    const QByteArray theirs = encoded(withLine(base(), 1, {{100, 100, 1}}));
    const FileMerge::Outcome out = FileMerge::merge(b, ours, theirs);
    EXPECT_TRUE(out.conflicts.empty());
    EXPECT_EQ(out.merged.mid(behind, 4), "kept");
    EXPECT_EQ(out.merged.mid(FrontLineFormat::kLineBytes, FrontLineFormat::kLineBytes),
              theirs.mid(FrontLineFormat::kLineBytes, FrontLineFormat::kLineBytes));

    // Both sides add points to a line of 25 until the two together pass 29: ours is kept.
    std::vector<FrontPoint> long25;
    // The points differ in x, so the merge can tell which of them are common to both sides.
    for (int i = 0; i < 25; ++i) {
        long25.push_back({qint16(10 * i), 50, 0});
    }
    std::vector<FrontPoint> front = long25;
    std::vector<FrontPoint> back = long25;
    for (int i = 0; i < 3; ++i) {
        // Each new point goes in front of the last one, so the line starts with x -12, -11, -10
        // and then the 25 common points.
        front.insert(front.begin(), FrontPoint{qint16(-10 - i), 60, 0});
        back.push_back({qint16(300 + i), 60, 0});
    }
    const FrontLineTable longBase = withLine({}, 0, long25);
    const FileMerge::Outcome full = FileMerge::merge(
        encoded(longBase), encoded(withLine({}, 0, front)), encoded(withLine({}, 0, back)));
    // 25 common points and three new ones from each side make 31, two more than fit.
    ASSERT_EQ(full.conflicts.size(), 1u);
    EXPECT_EQ(full.conflicts[0].text(),
              "line 1: both sides' points together make 31, more than the 29 a line holds");
    EXPECT_EQ(full.merged, encoded(withLine({}, 0, front)));
    // Two each way make 29, as many as a line holds: merged, no conflict.
    front.erase(front.begin());
    // Together with the point just taken off the front this leaves 25 + 2 + 2 = 29, exactly the
    // limit.
    back.pop_back();
    const FileMerge::Outcome exactly = FileMerge::merge(
        encoded(longBase), encoded(withLine({}, 0, front)), encoded(withLine({}, 0, back)));
    EXPECT_TRUE(exactly.conflicts.empty());
    std::vector<FrontPoint> both = front;
    // The expected line is our two new points, the 25 common ones and then the last two of theirs.
    both.insert(both.end(), back.end() - 2, back.end());
    ASSERT_EQ(both.size(), 29u);
    EXPECT_EQ(exactly.merged, encoded(withLine({}, 0, both)));
}

TEST(FileMerge, AConflictNamesTheLineThePointsAndWhatEachSideHoldsThere) {
    const FrontLineTable b = base();
    // Gives a fixed text unless there is exactly one conflict, so a wrong count fails the
    // comparison and no missing element is read.
    const auto conflictOf = [&](const FrontLineTable& ours, const FrontLineTable& theirs) {
        const FileMerge::Outcome out = FileMerge::merge(encoded(b), encoded(ours), encoded(theirs));
        return out.conflicts.size() == 1 ? out.conflicts[0].text() : QString("no one conflict");
    };
    // The messages count points from 1 with two digits: index 2 in the list is point 03.
    EXPECT_EQ(conflictOf(withLine(b, 0, lineOne({0, 1, 3, 4}, {{2, {373, 70, 0}}})),
                         withLine(b, 0, lineOne({0, 1, 3, 4}, {{2, {372, 71, 0}}}))),
              "line 1, point 03: ours (373,70); theirs (372,71); base (372,70)");
    // The conflict spans both points, so each side is quoted with both of them, including the one
    // it did not move.
    EXPECT_EQ(conflictOf(withLine(b, 0, lineOne({0, 1, 3, 4}, {{2, {373, 70, 0}}})),
                         withLine(b, 0, lineOne({0, 1, 2, 4}, {{3, {369, 86, 0}}}))),
              "line 1, points 03 to 04: ours (373,70) (368,85); theirs (372,70) (369,86); base "
              "(372,70) (368,85)");
    // Both sides insert and replace nothing, so the place is named by its neighbour and the base
    // has no points to show. Just the point with paint 1 is marked visible.
    EXPECT_EQ(conflictOf(withLine(b, 0, lineOne({0, 1, 2, 3, 4}, {{0, {1, 1, 1}}})),
                         withLine(b, 0, lineOne({0, 1, 2, 3, 4}, {{0, {2, 2, 0}}}))),
              "line 1, before point 01: ours (1,1) visible; theirs (2,2); base none");
    EXPECT_EQ(conflictOf(withLine(b, 1, {{100, 100, 1}, {200, 100, 1}, {300, 5, 0}}),
                         withLine(b, 1, {{100, 100, 1}, {200, 100, 1}, {301, 5, 0}})),
              "line 2, after point 02: ours (300,5); theirs (301,5); base none");
}

TEST(FileMerge, TheTailAndWhatIsNoFrontLineFileMergeWhole) {
    const QByteArray b = encoded(base());
    const QByteArray moved =
        encoded(withLine(base(), 0, lineOne({0, 2, 3, 4}, {{1, {366, 55, 0}}})));
    // The bytes after the record area, as one piece.
    const FileMerge::Outcome tail = FileMerge::merge(b + "old", moved + "old", b + "new tail");
    EXPECT_EQ(tail.merged, moved + "new tail");
    EXPECT_TRUE(tail.conflicts.empty());
    // Both sides changed the tail, and it is not merged byte by byte: ours is kept whole and
    // reported.
    const FileMerge::Outcome tails = FileMerge::merge(b + "old", b + "ours", b + "theirs");
    EXPECT_EQ(tails.merged, b + "ours");
    ASSERT_EQ(tails.conflicts.size(), 1u);
    EXPECT_TRUE(
        tails.conflicts[0].text().startsWith("the bytes after the record area: base 3 "
                                             "bytes beginning [6F 6C 64]"))
        << tails.conflicts[0].text().toStdString();
    // Files that are no front-line files: whole, by the same rule.
    const QByteArray other(500, 'a');
    // Ours equals the base, so theirs is taken, even though it has quite a different length.
    EXPECT_EQ(FileMerge::merge(other, other, "theirs").merged, "theirs");
    const FileMerge::Outcome clash = FileMerge::merge(other, "ours", "theirs");
    EXPECT_EQ(clash.merged, "ours");
    ASSERT_EQ(clash.conflicts.size(), 1u);
    EXPECT_EQ(clash.conflicts[0].where, FileMerge::Conflict::Where::WholeFile);
    // An empty base (both sides added the file) is no front-line file either.
    EXPECT_EQ(FileMerge::merge({}, b, moved).conflicts.size(), 1u);
    // Equal contents on both sides need no base to agree.
    EXPECT_EQ(FileMerge::merge({}, b, b).merged, b);
}

TEST(FrontLineSignature, TellsAFrontLineFileFromOtherBytes) {
    QByteArray odd = encoded(base());
    // Offset 29 lies in record 1, which is why the reason expected below names point 02 and offset
    // 20.
    odd[20 * 1 + 9] = 0x00;  // a fixed field of line 1's second point
    QByteArray behind = encoded(base());
    behind[20 * 7 + 9] = 0x00;  // a record after line 1's end: no reader looks there
    FrontLineTable fullTwenty;
    for (int i = 0; i < 29; ++i) {
        fullTwenty.at(19, i) = {qint16(10 + i), qint16(20 + i), 1};
    }
    QByteArray unread = encoded(fullTwenty);
    unread[19 * 600 + 29 * 20 + 9] = 0x00;  // a full line's record 29: never read
    QByteArray lastRead = encoded(fullTwenty);
    // 19 * 600 + 28 * 20 is 11960, the offset named in the expected reason; the changed byte is
    // the tenth of that record.
    lastRead[19 * 600 + 28 * 20 + 9] = 0x00;  // its point 29, which is read
    const struct {
        const char* what;
        QByteArray bytes;
        const char* why;  // empty: a front-line file
    } cases[] = {
        {"a written table", encoded(base()), ""},
        {"an empty table with a tail", encoded({}) + "tail", ""},
        {"an odd record after an end", behind, ""},
        {"an odd record 29 of a full line", unread, ""},
        {"an odd point 29 of a full line 20", lastRead,
         "line 20, the place of point 29 (record 28, offset 11960) holds neither a point nor the "
         "end of the line"},
        {"500 bytes", QByteArray(500, 'x'),
         "it is 500 bytes long, shorter than the 12000-byte record area"},
        {"12000 zeros", QByteArray(12000, '\0'),
         "line 1, the place of point 01 (record 0, offset 0) holds neither a point nor the end of "
         "the line"},
        {"an odd fixed field", odd,
         "line 1, the place of point 02 (record 1, offset 20) holds neither a point nor the end of "
         "the line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QString> why = FrontLineFormat::whyNotAFrontLineFile(c.bytes);
        // No reason counts as an empty text, so accepted and refused files can share one
        // comparison.
        EXPECT_EQ(why.value_or(QString()), QString::fromUtf8(c.why));
    }
}
