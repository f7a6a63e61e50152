// The three-way merge of front-line files: each record from the side that changed it, the same
// change once, a conflict that keeps ours and says all three; the tail and files that are no
// front-line files merged whole.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "frontline/RecordMerge.h"

namespace {

FrontLineTable base() {
    FrontLineTable t;
    t.at(0, 0) = {10, 20, 1};
    t.at(0, 1) = {-5, 300, 0};
    t.at(1, 0) = {100, 100, 1};
    t.at(1, 1) = {200, 100, 1};
    return t;
}

FrontLineTable with(FrontLineTable t, int line, int slot, FrontPoint p) {
    t.at(line, slot) = p;
    return t;
}

}  // namespace

TEST(RecordMerge, EachRecordComesFromTheSideThatChangedIt) {
    const FrontLineTable b = base();
    const FrontLineTable moved1 = with(b, 0, 1, {-4, 300, 0});
    const FrontLineTable moved2 = with(b, 1, 0, {101, 100, 1});
    const FrontLineTable both = with(moved1, 1, 0, {101, 100, 1});
    const FrontLineTable appended = with(b, 1, 2, {300, 50, 0});  // a point and a new end record
    const struct {
        const char* what;
        FrontLineTable ours, theirs, merged;
        int conflicts;
    } cases[] = {
        {"nothing changed", b, b, b, 0},
        {"ours only", moved1, b, moved1, 0},
        {"theirs only", b, moved2, moved2, 0},
        {"different lines", moved1, moved2, both, 0},
        {"the same change on both sides", moved1, moved1, moved1, 0},
        {"an appended point beside a moved one", moved1, appended, with(moved1, 1, 2, {300, 50, 0}),
         0},
        {"the same point moved differently", moved1, with(b, 0, 1, {-6, 300, 0}), moved1, 1},
        {"the same point appended differently", appended, with(b, 1, 2, {301, 50, 0}), appended, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordMerge::Outcome out =
            RecordMerge::merge(encoded(b), encoded(c.ours), encoded(c.theirs));
        EXPECT_EQ(out.merged, encoded(c.merged));
        EXPECT_EQ(int(out.conflicts.size()), c.conflicts);
    }
}

TEST(RecordMerge, AConflictSaysWhereAndAllThreeValues) {
    const QByteArray b = encoded(base());
    const RecordMerge::Outcome out = RecordMerge::merge(
        b, encoded(with(base(), 0, 1, {-4, 300, 0})), encoded(with(base(), 0, 1, {-6, 300, 1})));
    ASSERT_EQ(out.conflicts.size(), 1u);
    EXPECT_EQ(out.conflicts[0].text(),
              "line 1, row 02: base (-5, 300), ours (-4, 300), theirs (-6, 300) visible");
    // A point against a shortened line: the end record and the empty one say what they are.
    const RecordMerge::Outcome shortened = RecordMerge::merge(
        b, encoded(with(base(), 1, 1, {})), encoded(with(base(), 1, 1, {201, 100, 1})));
    ASSERT_EQ(shortened.conflicts.size(), 1u);
    EXPECT_EQ(shortened.conflicts[0].text(),
              "line 2, row 02: base (200, 100) visible, ours the end of the line, theirs (201, "
              "100) visible");
}

TEST(RecordMerge, TheTailAndWhatIsNoFrontLineFileMergeWhole) {
    const QByteArray b = encoded(base());
    const QByteArray moved = encoded(with(base(), 0, 1, {-4, 300, 0}));
    // The bytes after the record area, as one piece.
    const RecordMerge::Outcome tail = RecordMerge::merge(b + "old", moved + "old", b + "new tail");
    EXPECT_EQ(tail.merged, moved + "new tail");
    EXPECT_TRUE(tail.conflicts.empty());
    const RecordMerge::Outcome tails = RecordMerge::merge(b + "old", b + "ours", b + "theirs");
    EXPECT_EQ(tails.merged, b + "ours");
    ASSERT_EQ(tails.conflicts.size(), 1u);
    EXPECT_TRUE(
        tails.conflicts[0].text().startsWith("the bytes after the record area: base 3 "
                                             "bytes beginning [6F 6C 64]"))
        << tails.conflicts[0].text().toStdString();
    // Files that are no front-line files: whole, by the same rule.
    const QByteArray other(500, 'a');
    EXPECT_EQ(RecordMerge::merge(other, other, "theirs").merged, "theirs");
    const RecordMerge::Outcome clash = RecordMerge::merge(other, "ours", "theirs");
    EXPECT_EQ(clash.merged, "ours");
    ASSERT_EQ(clash.conflicts.size(), 1u);
    EXPECT_EQ(clash.conflicts[0].where, RecordMerge::Conflict::Where::WholeFile);
    // An empty base (both sides added the file) is no front-line file either.
    EXPECT_EQ(RecordMerge::merge({}, b, moved).conflicts.size(), 1u);
    EXPECT_EQ(RecordMerge::merge({}, b, b).merged, b);
}

TEST(FrontLineSignature, TellsAFrontLineFileFromOtherBytes) {
    QByteArray odd = encoded(base());
    odd[20 * 1 + 9] = 0x00;  // a fixed field of line 1's second point
    QByteArray behind = encoded(base());
    behind[20 * 5 + 9] = 0x00;  // a record after line 1's end: no reader looks there
    const struct {
        const char* what;
        QByteArray bytes;
        const char* why;  // empty: a front-line file
    } cases[] = {
        {"a written table", encoded(base()), ""},
        {"an empty table with a tail", encoded({}) + "tail", ""},
        {"an odd record after an end", behind, ""},
        {"500 bytes", QByteArray(500, 'x'),
         "it is 500 bytes long, shorter than the 12000-byte record area"},
        {"12000 zeros", QByteArray(12000, '\0'),
         "record 0 of line 1 (offset 0) is neither a point nor the end of the line"},
        {"an odd fixed field", odd,
         "record 1 of line 1 (offset 20) is neither a point nor the end of the line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QString> why = FrontLineFormat::whyNotAFrontLineFile(c.bytes);
        EXPECT_EQ(why.value_or(QString()), QString::fromUtf8(c.why));
    }
}
