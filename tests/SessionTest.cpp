// The session that owns the designer's work, its grid's rows typed into as an editor types: one
// announcement for every change, saying what changed; each step named; a refused commit makes
// no step; undo and redo keep the typing; what Exit would lose.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>

#include "TestSupport.h"
#include "frontline/PointEdit.h"
#include "session/Session.h"

namespace {

using Change = Session::Change;

class SessionWork : public ::testing::Test {
  protected:
    Session session;
    // A reference into session, so session has to be declared above it. What a test writes here
    // goes straight into the session's own grid.
    GridRows& editor = session.rows();  // as the editor shows and types them
    std::vector<Session::Changes> heard;
    std::vector<Session::Event> events;  // the same, in full
    std::vector<CommitError> refused;

    void SetUp() override {
        // With no context object given, the lambda runs directly inside the emit, so both lists
        // are already filled when the verb returns.
        QObject::connect(&session, &Session::changed, [this](const Session::Event& event) {
            heard.push_back(event);
            events.push_back(event);
        });
        QObject::connect(&session, &Session::commitRefused,
                         [this](const CommitError& error) { refused.push_back(error); });
    }
    // The user types a row into the editor's grid.
    void type(int row, const QString& x, const QString& y, bool visible = false) {
        // The grid is written first because typed() is handed only the row number and no text.
        editor.type(row, GridRow{x, y, visible});
        session.typed(row);
    }
    QStringList steps() {
        QStringList names;
        // Undone steps stay in this list until something replaces them, so a name here does not
        // mean the step is still in effect.
        for (int i = 0; i < session.history().count(); ++i) {
            names << session.history().text(i);
        }
        return names;
    }
    // Line 2 of a file, three points, loaded and shown.
    void loadLineTwo() {
        FrontLineTable file;
        file.at(1, 0) = {10, 20, 1};
        file.at(1, 1) = {30, 40, 0};
        file.at(1, 2) = {50, 60, 0};
        session.load("/scenario/FRNTLINE.DAT", file);
        // ASSERT_TRUE leaves only this helper, not the test that called it, which is why the
        // callers wrap it in ASSERT_NO_FATAL_FAILURE. The load and the switch leave two steps and
        // their announcements behind.
        ASSERT_TRUE(session.chooseLine(2));
    }
    // Whatever was heard, then nothing.
    std::vector<Session::Changes> take() { return std::exchange(heard, {}); }
};

// One bit for each index, so {0, 1, 4} gives 1 + 2 + 16 = 0x13. An index must lie from 0 to 31, or
// the shift is undefined.
constexpr quint32 bits(std::initializer_list<int> ns) {
    quint32 out = 0;
    for (int n : ns) {
        out |= 1u << n;
    }
    return out;
}

}  // namespace

// GoogleTest finds this by the namespace of its argument, so it stands outside the unnamed one.
// The masks print in hex, to be read against bits(); std::dec then sets the stream back, since the
// base would otherwise stick.
void PrintTo(const Session::Event& e, std::ostream* out) {
    *out << "{what 0x" << std::hex << e.what.toInt() << ", lines 0x" << e.lines << ", rows 0x"
         << e.rows << std::dec << "}";
}

TEST_F(SessionWork, EachVerbAnnouncesTheLinesAndRowsItChangedAndNothingMore) {
    ASSERT_NO_FATAL_FAILURE(loadLineTwo());  // line 2 shown: rows 0 to 2
    FrontLineTable other;
    other.at(0, 0) = {1, 1, 1};
    other.at(1, 0) = {10, 20, 1};  // line 2 as before but for its last two points
    other.at(4, 3) = {5, 5, 0};
    ScenarioMap snapped;
    snapped.snapStep = 5;
    using E = Session::Event;
    // The order matters: each verb starts from what the ones before it left. The load, for one,
    // announces Map because the snap had altered the map; the loads in the next test, where the
    // map is untouched, do not.
    const struct {
        const char* verb;
        // Run only when its turn comes, so a verb that reads the grid, such as the move, sees the
        // rows typed by then.
        std::function<void()> run;
        std::vector<E> heard;
    } verbs[] = {
        {"a point chosen", [&] { session.select(1); }, {E{Change::Selection}}},
        {"the same point chosen", [&] { session.select(1); }, {}},
        {"a row typed", [&] { type(3, "7", "8"); }, {E{Change::Typing, 0, bits({3})}}},
        {"a point moved on the map",
         [&] {
             // The commit also stores row 3, typed just before. Its text in the grid stays the
             // same, so only row 2 is reported, but the switch that follows has four rows to
             // clear, 0 to 3.
             ASSERT_TRUE(session.apply(*PointEdit::move(editor, 2, 2, {55, 66})));
         },
         {E{Change::Table | Change::Shown | Change::Typing | Change::Selection, bits({1}),
            bits({2})}}},
        {"Refresh with nothing typed",
         [&] { ASSERT_TRUE(session.switchLine("2")); },
         {E{Change::Shown | Change::Typing}}},
        {"another line",
         [&] { ASSERT_TRUE(session.chooseLine(4)); },
         {E{Change::Line | Change::Shown | Change::Typing | Change::Selection, 0,
            bits({0, 1, 2, 3})}}},
        {"its undo",
         [&] { session.history().undo(); },
         {E{Change::Line | Change::Shown | Change::Typing | Change::Selection, 0,
            bits({0, 1, 2, 3})}}},
        {"a row typed over a stored one",
         [&] { type(0, "11", "20", true); },
         {E{Change::Typing, 0, bits({0})}}},
        {"the undo of the typing",
         [&] { session.history().undo(); },
         {E{Change::Shown | Change::Typing, 0, bits({0})}}},
        {"the map's snap", [&] { session.changeMap(snapped, "Snap"); }, {E{Change::Map}}},
        {"a save", [&] { session.saved("/scenario/FRNTLINE.DAT"); }, {E{Change::File}}},
        {"a load",
         [&] { session.load("/scenario/OTHER.DAT", other); },
         {E{Change::File | Change::Table | Change::Line | Change::Shown | Change::Typing |
                Change::Selection | Change::Map,
            bits({0, 1, 4}), bits({0, 1, 2, 3})}}},
    };
    // take() empties only the short list, so the full one is cleared separately; otherwise the
    // first verb would be charged with the loading.
    take();
    events.clear();
    for (const auto& v : verbs) {
        v.run();
        // Whole lists are compared, so a second announcement fails as surely as a missing one, and
        // an empty list demands silence.
        EXPECT_EQ(std::exchange(events, {}), v.heard) << v.verb;
    }
}

TEST_F(SessionWork, EveryVerbIsOneAnnouncementOfWhatChangedAndOneNamedStep) {
    session.load("/scenario/FRNTLINE.DAT", FrontLineTable{});
    // Table is absent because an empty table replaced an empty one.
    EXPECT_EQ(take(), (std::vector<Session::Changes>{Change::File | Change::Line | Change::Shown |
                                                     Change::Typing}));
    FrontLineTable file;
    file.at(1, 0) = {10, 20, 1};
    file.at(1, 1) = {30, 40, 0};
    file.at(1, 2) = {50, 60, 0};
    session.load("/scenario/FRNTLINE.DAT", file);
    EXPECT_EQ(take(), (std::vector<Session::Changes>{Change::File | Change::Table | Change::Shown |
                                                     Change::Typing}));
    ASSERT_TRUE(session.chooseLine(2));
    EXPECT_EQ(take(),
              (std::vector<Session::Changes>{Change::Line | Change::Shown | Change::Typing}));

    const auto moved = PointEdit::move(editor, 2, 2, {55, 66});
    ASSERT_TRUE(moved);
    ASSERT_TRUE(session.apply(*moved));
    EXPECT_EQ(take(), (std::vector<Session::Changes>{Change::Table | Change::Shown |
                                                     Change::Typing | Change::Selection}));
    EXPECT_EQ(session.selected(), 2);
    // A half-typed row is announced too. The two typings give two announcements but a single step,
    // "Typing in row 07".
    type(6, "5", "");
    type(6, "5", "6");
    EXPECT_EQ(take(), (std::vector<Session::Changes>{Change::Typing, Change::Typing}));
    // Naming the line already shown stores what was typed: row 6 reaches the table here, as the
    // last check confirms.
    ASSERT_TRUE(session.switchLine("2"));
    take();
    session.select(1);
    EXPECT_EQ(take(), (std::vector<Session::Changes>{Change::Selection}));
    ASSERT_TRUE(session.chooseLine(4));
    session.history().undo();
    EXPECT_EQ(take().size(), 2u);  // the switch, and its undo
    session.saved("/scenario/FRNTLINE.DAT");
    EXPECT_EQ(take(), (std::vector<Session::Changes>{Change::File}));

    EXPECT_EQ(steps(), (QStringList{"Load FRNTLINE.DAT", "Load FRNTLINE.DAT", "Line 2",
                                    "Move point 03 of line 2", "Typing in row 07", "Refresh line 2",
                                    "Line 4"}));
    EXPECT_EQ(session.module().table.at(1, 6), (FrontPoint{5, 6, 0}));
}

TEST_F(SessionWork, AStepIsNamedByWhatItDid) {
    ASSERT_NO_FATAL_FAILURE(loadLineTwo());
    // All three edits are worked out here, from the three loaded points, before any is applied.
    const struct {
        Result<PointEdit::Edit> edit;
        const char* name;
    } edits[] = {
        {PointEdit::insert(editor, 2, 1, {20, 30}), "Insert point 02 in line 2"},
        {PointEdit::remove(editor, 2, 0), "Delete point 01 of line 2"},
        {PointEdit::paste(editor, session.module().table, 2, "1,1,0\n2,2,1\n3,3,0\n4,4,0"),
         "Paste points 01 to 04 of line 2"},
    };
    for (const auto& e : edits) {
        ASSERT_TRUE(e.edit);
        // Cleared before each edit so that the list can hold only that edit's name.
        session.history().clear();
        ASSERT_TRUE(session.apply(*e.edit));
        EXPECT_EQ(steps(), QStringList{e.name});
    }
    session.history().clear();
    type(0, "7", "7");
    ASSERT_TRUE(session.switchLine("3"));
    ASSERT_TRUE(session.switchLine("3"));  // nothing typed: no step
    ASSERT_TRUE(session.switchLine("5"));
    EXPECT_EQ(steps(), (QStringList{"Typing in row 01", "Store line 2, show line 3", "Line 5"}));
}

TEST_F(SessionWork, TypingIsOneStepForEachRowAndARowTypedBackAsItWasIsNone) {
    ASSERT_NO_FATAL_FAILURE(loadLineTwo());
    session.history().clear();
    type(3, "5", "");
    // Joins the step of the typing before it in the same row, so one undo goes back to the empty
    // row and not to "5" alone.
    type(3, "50", "6");
    type(4, "7", "8");
    EXPECT_EQ(steps(), (QStringList{"Typing in row 04", "Typing in row 05"}));
    session.history().undo();  // row 05 alone
    EXPECT_EQ(editor.row(4), GridRow{});
    EXPECT_EQ(editor.row(3), (GridRow{"50", "6", false}));
    session.history().undo();
    EXPECT_EQ(editor.row(3), GridRow{});
    // Typed, then emptied again: the row as it was, and nothing to undo.
    session.history().clear();
    type(5, "9", "9");
    type(5, "", "");
    EXPECT_EQ(steps(), QStringList{});
    EXPECT_FALSE(session.gridHasUnstoredRows());
}

TEST_F(SessionWork, ARefusedCommitStoresNothingAndMakesNoStep) {
    ASSERT_NO_FATAL_FAILURE(loadLineTwo());
    type(3, "abc", "1");
    const FrontLineTable before = session.module().table;
    // Counted after the typing, whose own step is therefore included.
    const int count = session.history().count();
    // The move itself succeeds despite the bad row 3; it is apply() that refuses, because it
    // commits the whole grid.
    const auto moved = PointEdit::move(editor, 2, 0, {1, 2});
    ASSERT_TRUE(moved);
    EXPECT_FALSE(session.apply(*moved));
    EXPECT_FALSE(session.switchLine("4"));
    const Result<void> saved = session.storeGrid();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().startsWith("Row 04: X \"abc\"")) << saved.error().toStdString();
    EXPECT_EQ(session.module().table, before);
    EXPECT_EQ(session.module().currentLine, 2);
    EXPECT_EQ(session.history().count(), count);
    ASSERT_EQ(refused.size(), 2u);  // the map's edit and the switch; the save says it itself
    EXPECT_EQ(refused[0].row, 3);
    EXPECT_EQ(editor.row(0), (GridRow{"1", "2", true}));  // the edit stays in the grid, typed
}

TEST_F(SessionWork, UndoAndRedoNeverLoseTyping) {
    ASSERT_NO_FATAL_FAILURE(loadLineTwo());
    const auto moved = PointEdit::move(editor, 2, 0, {11, 22});
    ASSERT_TRUE(session.apply(*moved));
    type(6, "5", "6");
    // Steps come off newest first, so the move is still in the table after this undo.
    session.history().undo();  // the typing first
    EXPECT_EQ(editor.row(6), GridRow{});
    EXPECT_EQ(session.module().table.at(1, 0), (FrontPoint{11, 22, 1}));
    session.history().undo();  // then the move
    EXPECT_EQ(session.module().table.at(1, 0), (FrontPoint{10, 20, 1}));
    EXPECT_EQ(editor.row(0), (GridRow{"10", "20", true}));
    session.history().redo();
    session.history().redo();
    EXPECT_EQ(session.module().table.at(1, 0), (FrontPoint{11, 22, 1}));
    EXPECT_EQ(editor.row(6), (GridRow{"5", "6", false}));
    // Redo brings the row back as typed text, not as a stored point.
    EXPECT_TRUE(session.gridHasUnstoredRows());

    // Typing stored by a switch comes back typed when the switch is undone.
    ASSERT_TRUE(session.chooseLine(3));
    EXPECT_EQ(session.module().table.at(1, 6), (FrontPoint{5, 6, 0}));
    session.history().undo();
    EXPECT_EQ(session.module().currentLine, 2);
    EXPECT_EQ(session.module().table.at(1, 6), FrontPoint{});
    EXPECT_EQ(editor.row(6), (GridRow{"5", "6", false}));
    // The switch had dropped the choice of point, and its undo restores that along with the line
    // and the typing.
    EXPECT_EQ(session.selected(), 0);  // the moved point, chosen again
}

TEST_F(SessionWork, UndoingTheLoadShowsTheWorkAsItWasBefore) {
    ASSERT_NO_FATAL_FAILURE(loadLineTwo());
    session.history().undo();  // the switch to line 2
    take();
    session.history().undo();  // the load
    EXPECT_EQ(session.module().table, FrontLineTable{});
    EXPECT_EQ(session.module().currentLine, 0);
    EXPECT_EQ(editor.row(0), GridRow{});
    // File is not among the changes: undo takes back the work but not which file was last loaded,
    // so the emptied table now differs from that file.
    EXPECT_EQ(take(), (std::vector<Session::Changes>{Change::Table | Change::Line | Change::Shown |
                                                     Change::Typing}));
    EXPECT_EQ(session.lastFile(), "/scenario/FRNTLINE.DAT");  // the file itself is as it was
    EXPECT_TRUE(session.differsFromLastFile());
}

TEST_F(SessionWork, WhatExitWouldLoseAndWhatASaveStoresFirst) {
    EXPECT_FALSE(session.hasUnsavedWork());
    type(0, "1", "2");  // before any line: nowhere to store it
    EXPECT_TRUE(session.hasUnsavedWork());
    const Result<void> nowhere = session.storeGrid();
    ASSERT_FALSE(nowhere);
    EXPECT_TRUE(nowhere.error().startsWith("The rows typed in the grid belong to no line yet"));

    ASSERT_NO_FATAL_FAILURE(loadLineTwo());
    // The load replaced the grid, and the homeless row went with it.
    EXPECT_FALSE(session.hasUnsavedWork());
    type(5, "380", "110");
    EXPECT_TRUE(session.hasUnsavedWork());
    // Typing alone counts as unsaved work, yet the table still equals the file until storeGrid()
    // moves the row into it.
    EXPECT_FALSE(session.differsFromLastFile());
    ASSERT_TRUE(session.storeGrid());
    EXPECT_EQ(session.module().table.at(1, 5), (FrontPoint{380, 110, 0}));
    EXPECT_FALSE(session.gridHasUnstoredRows());
    EXPECT_TRUE(session.differsFromLastFile());
    session.saved("/scenario/FRNTLINE.DAT");
    EXPECT_FALSE(session.hasUnsavedWork());
    // Storing the grid is a step named like a refresh, and saved() adds none after it.
    EXPECT_EQ(steps().back(), "Refresh line 2");
}
