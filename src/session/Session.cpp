/*
 * Keeps the scenario being edited, its undo history and what is known of its files in step with
 * one another. A change runs inside a Verb; where it belongs in the history, the snapshot from its
 * start goes to record(), whose step later undoes and redoes through restore(). Typed rows reach
 * the table by a commit (store, switchLine) and come back into the grid by ShowLine. load() and
 * saved() set the baselines that the unsaved tests and checkFileOnDisk() compare with. Findings
 * are built when asked for and dropped once a verb has changed something.
 */
#include "session/Session.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "frontline/Campaign.h"
#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/FrontMoves.h"
#include "frontline/MapFile.h"
#include "frontline/SafeSave.h"
#include "frontline/TableCheck.h"
#include "frontline/TypedPath.h"
#include "session/LegacyPictures.h"
#include "session/WorkStep.h"

namespace {

// Copied into a plain array, so that a snapshot keeps the rows as they were while the grid goes on
// changing.
std::array<GridRow, PointGrid::kRows> rowsOf(const PointGrid& grid) {
    std::array<GridRow, PointGrid::kRows> rows{};
    for (int i = 0; i < PointGrid::kRows; ++i) {
        rows[std::size_t(i)] = grid.row(i);
    }
    return rows;
}

// Lines count from 1 here, while the table's own index counts from 0; a current line of 0 means
// that none is chosen and fails this test.
bool isFileLine(int line) {
    return line >= 1 && line <= FrontLineFormat::kLines;
}

}  // namespace

// The outermost verb takes the work as it was when it began; when it ends, what differs and
// what was noted on the way (a line shown, the file) is announced in one go.
class Session::Verb {
  public:
    // The depth counts verbs inside verbs: undo runs restore(), whose ShowLine calls the listener,
    // which opens a second Verb, so the depth goes 1, 2, 1, 0 and one event results. An inner Verb
    // keeps a default WorkState, so before() means something for the outermost one alone.
    explicit Verb(Session& session) : m_session(session) {
        if (m_session.m_depth++ == 0) {
            m_before = m_session.now();
        }
    }
    // The depth is back at 0 before changed() is emitted, so a listener may start a verb of its
    // own from there. The noted flags are taken out first, so that such a verb begins with none of
    // them.
    ~Verb() {
        if (--m_session.m_depth != 0) {
            return;
        }
        const WorkState after = m_session.now();
        Event event;
        Changes& what = event.what;
        what = std::exchange(m_session.m_pending, {});
        for (int line = 0; line < FrontLineFormat::kLines; ++line) {
            if (!std::equal(&after.table.at(line, 0),
                            &after.table.at(line, 0) + FrontLineTable::kPointSlots,
                            &m_before.table.at(line, 0))) {
                event.lines |= 1u << line;
            }
        }
        // Starts from the rows that typed() noted: the editor had written them before the snapshot
        // was taken, so comparing the two grids would miss them.
        event.rows = std::exchange(m_session.m_pendingRows, 0);
        for (int i = 0; i < PointGrid::kRows; ++i) {
            if (after.grid[std::size_t(i)] != m_before.grid[std::size_t(i)]) {
                event.rows |= 1u << i;
            }
        }
        what.setFlag(Change::Table, event.lines != 0);
        what.setFlag(Change::Line, after.currentLine != m_before.currentLine);
        what.setFlag(Change::Typing, what.testFlag(Change::Typing) || event.rows != 0);
        what.setFlag(Change::Selection, after.selection != m_before.selection);
        // Or announced without a change of the scenario's map: of what is shown with it.
        what.setFlag(Change::Map, what.testFlag(Change::Map) || after.map != m_before.map);
        if (what) {
            // Dropped before the announcement, so that a listener asking for findings() gets them
            // built from the new state.
            m_session.m_findings.reset();
            emit m_session.changed(event);
        }
    }
    Verb(const Verb&) = delete;
    Verb& operator=(const Verb&) = delete;

    const WorkState& before() const { return m_before; }

  private:
    Session& m_session;
    WorkState m_before;
};

Session::Session() {
    // Every ShowLine, from a verb or not, shows the grid anew: the preview draws it.
    m_module.listen([this](const PointGrid&) {
        // Inside another verb this adds flags to that verb's event; a ShowLine called from outside
        // opens and closes this one and is announced by itself.
        Verb verb(*this);
        m_pending |= Change::Shown | Change::Typing;
    });
}

Session::~Session() = default;

// The values go in by position, so their order has to follow the members of WorkState. What is
// known of the file is not among them, so undoing a load brings back the earlier lines but leaves
// m_lastFile at the file loaded.
WorkState Session::now() const {
    return WorkState{m_module.table, m_module.currentLine, rowsOf(m_rows), m_selection, m_map,
                     m_choices};
}

// Call it with a Verb open and after the work has changed, since it takes the present state as the
// step's end. QUndoStack::push runs the new command's redo at once, and the open Verb keeps
// whatever that does within the same event.
void Session::record(const WorkState& before, const QString& name, int mergeKey) {
    WorkState after = now();
    // Brought up to date even when no step follows, because typed() takes this grid as the state
    // before the next key.
    m_recordedGrid = after.grid;
    if (after.sameWork(before)) {
        return;  // a step that changed nothing is none
    }
    // The stack owns the step from here on and may fold it into the one before it.
    m_history.push(new WorkStep(
        before, std::move(after), name, [this](const WorkState& state) { restore(state); },
        mergeKey));
}

void Session::restore(const WorkState& state) {
    Verb verb(*this);
    m_module.table = state.table;
    // A Verb does not compare the choices, so a change in them has to be flagged by hand; the map
    // and the selection below are compared and need no flag.
    if (m_choices != state.choices) {
        m_choices = state.choices;
        m_pending |= Change::Map;  // the conflicts' list says what is chosen
    }
    m_module.currentLine = state.currentLine;
    // The bound is the table's line slots, not the file's lines as in isFileLine: whatever line
    // the table has room for can be shown again.
    if (state.currentLine >= 1 && state.currentLine <= FrontLineTable::kLineSlots) {
        m_module.ShowLine(state.currentLine, m_rows);
    } else {
        // No line is current: the grid is blank, and the preview shows it so.
        for (int i = 0; i < PointGrid::kRows; ++i) {
            m_rows.setRow(i, GridRow{});
        }
        m_pending |= Change::Shown | Change::Typing;
    }
    // The rows typed and not stored come back as typed, tinted as they were.
    for (int i = 0; i < PointGrid::kRows; ++i) {
        if (m_rows.row(i) != state.grid[std::size_t(i)]) {
            m_rows.editRow(i, state.grid[std::size_t(i)]);
        }
    }
    m_selection = state.selection;
    // Typing after an undo is measured from the grid just brought back, not from the one that the
    // undone step had left.
    m_recordedGrid = state.grid;
    m_map = state.map;
}

QString Session::stepOfSwitch(const WorkState& before) const {
    const qint16 line = m_module.currentLine;
    if (line == before.currentLine) {
        return QStringLiteral("Refresh line %1").arg(line);
    }
    if (m_module.table != before.table && before.currentLine != 0) {
        return QStringLiteral("Store line %1, show line %2").arg(before.currentLine).arg(line);
    }
    return QStringLiteral("Line %1").arg(line);
}

// Inside another verb nothing is switched, yet the answer is true: false is kept for a commit that
// refused a row and was announced by commitRefused.
bool Session::switchLine(const QString& selectorText) {
    if (m_depth > 0) {
        return true;
    }
    Verb verb(*this);
    if (Result<void, CommitError> switched = m_module.SwitchLine(m_rows, selectorText); !switched) {
        emit commitRefused(switched.error());
        return false;
    }
    // A Refresh stays on its line and keeps the points chosen; the bits name rows of the grid, so
    // on another line they would point at other points.
    if (m_module.currentLine != verb.before().currentLine) {
        m_selection = 0;  // points of the line left behind
    }
    record(verb.before(), stepOfSwitch(verb.before()));
    return true;
}

bool Session::chooseLine(int n) {
    return switchLine(QString::number(n));
}

// Needs an open Verb and a current line, and `before` taken ahead of the caller's own writing into
// the grid, so that one undo takes back both the writing and the storing. Showing the line again
// makes the grid agree with what the table now holds.
Result<void, CommitError> Session::store(const WorkState& before, const QString& name,
                                         int mergeKey) {
    const qint16 line = m_module.currentLine;
    if (Result<void, CommitError> committed = m_module.CommitGrid(m_rows, line); !committed) {
        m_recordedGrid = rowsOf(m_rows);  // no step; what the grid shows is what later steps keep
        return committed;
    }
    m_module.ShowLine(line, m_rows);
    record(before, name, mergeKey);
    return {};
}

// Goes the way of typed input: rows into the grid, then a commit through store(). Refused when no
// line of the file is current, as the rows would have nowhere to be stored.
bool Session::apply(const PointEdit::Edit& edit) {
    if (m_depth > 0 || !isFileLine(m_module.currentLine)) {
        return false;
    }
    Verb verb(*this);
    // Written as typed, so that the editor tints them until they are stored.
    for (const auto& [i, row] : edit.rows) {
        m_rows.editRow(i, row);
    }
    // The selection is set before store(), which takes the step's end state, so that a redo
    // chooses the same points. Rows 2 and 5 give bits 4 + 32 = 36; a row outside the grid, such as
    // -1, adds nothing, so an edit with just that clears the selection.
    const quint32 selectedBefore = m_selection;
    m_selection = 0;
    for (int row : edit.selection.empty() ? std::vector<int>{edit.select} : edit.selection) {
        m_selection |= row >= 0 && row < PointGrid::kRows ? 1u << row : 0u;
    }
    if (Result<void, CommitError> stored = store(verb.before(), edit.name, edit.merges); !stored) {
        // Only the selection is put back; the rows written above are not taken out of the grid
        // here.
        m_selection = selectedBefore;
        emit commitRefused(stored.error());
        return false;
    }
    return true;
}

// Without a current line an untouched grid is no obstacle to a save, but typed rows are, as they
// would be left out of the file. With one, the commit runs even when nothing was typed, and
// record() then adds no step.
Result<void> Session::storeGrid() {
    if (m_depth > 0) {
        return {};
    }
    if (!isFileLine(m_module.currentLine)) {
        if (gridHasUnstoredRows()) {
            return failed(QStringLiteral(
                "The rows typed in the grid belong to no line yet: choose a line in the "
                "selector and press Refresh, then save again. Nothing was saved."));
        }
        return {};
    }
    Verb verb(*this);
    if (Result<void, CommitError> stored =
            store(verb.before(), QStringLiteral("Refresh line %1").arg(m_module.currentLine));
        !stored) {
        return failed(stored.error().message());
    }
    return {};
}

// The row is already in the grid when this is called, so the state before has to be made up: the
// present work with the grid of the last step in place of its own. The row number is the merge
// key, so keys typed one after another in row 3 can join into one step, while a key in row 4
// starts another.
void Session::typed(int row) {
    if (m_depth > 0) {
        return;  // the session's own writing into the grid
    }
    Verb verb(*this);
    m_pending |= Change::Typing;
    // The editor wrote the row before it told us: it differs from the grid the last step left.
    if (row >= 0 && row < PointGrid::kRows && m_rows.row(row) != m_recordedGrid[std::size_t(row)]) {
        m_pendingRows |= 1u << row;
    }
    WorkState before = now();
    before.grid = m_recordedGrid;
    WorkState after = now();
    m_recordedGrid = after.grid;
    if (after.sameWork(before)) {
        return;
    }
    m_history.push(new WorkStep(
        std::move(before), std::move(after),
        QStringLiteral("Typing in row %1").arg(PointGrid::rowLabel(row)),
        [this](const WorkState& state) { restore(state); }, row));
}

// The file's name is set before the map file is read and before placeInCampaign(), which looks it
// up. The map is read before record(), so that undoing the load brings back the earlier map
// together with the earlier lines.
void Session::load(const QString& path, const FrontLineTable& lines, const QByteArray& area) {
    if (m_depth > 0) {
        return;
    }
    Verb verb(*this);
    FrontLineFormat::replaceFileLines(m_module.table, lines);
    m_lastFile = path;
    // A merge's lines are not what its file holds until they are saved.
    m_lastFileTable = m_startingMerge ? m_mergeFileHolds : m_module.table;
    m_lastFileArea = area;
    m_changedOnDisk = false;
    m_fileGone = false;
    m_lastFileIsNew = false;
    m_pending |= Change::File;
    readMapFile(path);
    // Loaded by the reader's rule whatever the bytes are, but said when they are of another kind
    // altogether: a save would write over whatever that file was.
    m_notFrontLines.clear();
    if (const FrontLineFormat::RecordShapes shapes = FrontLineFormat::recordShapes(area);
        shapes.mostlyOdd()) {
        m_notFrontLines = QStringLiteral(
                              "%1 does not look like a front-line file: %2, so its lines are not "
                              "what a front-line file holds; Save would write over whatever that "
                              "file was")
                              .arg(FrontLineFile::quotedName(path.mid(path.lastIndexOf(u'/') + 1)),
                                   FrontLineFormat::oddRecordsText(shapes));
    }
    // Another file loaded ends a merge.
    if (!m_startingMerge) {
        m_merge.reset();
        m_choices.clear();
    }
    // The scenario a step came from shows under this one's; any other load ends that.
    const QString left = std::exchange(m_stepFrom, {});
    // Taken out and emptied in one go, so that a step noted by stepFrom() counts for this load and
    // not for the next.
    if (left.isEmpty()) {
        m_onionSkin.reset();
    } else {
        m_onionSkin = ScenarioMap::Reference{QDir::cleanPath(TypedPath::absolute(left))};
    }
    // Runs with the new name already in m_lastFile: a file that is one of the known scenarios
    // keeps the list, and another clears it.
    if (placeInCampaign() < 0) {
        m_campaign.clear();
    }
    m_module.currentLine = 1;
    m_selection = 0;
    m_module.ShowLine(1, m_rows);
    record(verb.before(), QStringLiteral("Load %1").arg(QFileInfo(path).fileName()));
}

// Whatever can be refused is tested first, into local values, so a refusal leaves the work and a
// merge already under way as they were. After that the order matters: m_merge before the choices,
// whose number choosable() takes from it, and both before load().
Result<void> Session::startMerge(const QString& target, const MergeVersions& versions,
                                 const QByteArray& area) {
    if (m_depth > 0) {
        return {};
    }
    for (const QByteArray* bytes : {&versions.base, &versions.ours, &versions.theirs}) {
        if (const auto why = FrontLineFormat::whyNotAFrontLineFile(*bytes)) {
            return failed(QStringLiteral("the three versions cannot be merged point by point: "
                                         "one is not a front-line file (%1)")
                              .arg(*why));
        }
    }
    // The merge's conflicts are those of the plain merge, which this one lists too.
    const FileMerge::Outcome merged =
        FileMerge::resolved(versions.base, versions.ours, versions.theirs, {});
    MergeWork work{versions, merged.conflicts, {}};
    // The order base, ours, theirs is the one that mergeVersion() counts by: 0, 1, 2.
    for (std::size_t i = 0; i < 3; ++i) {
        const QByteArray& bytes = i == 0 ? versions.base : i == 1 ? versions.ours : versions.theirs;
        const Result<FrontLineTable> table = FrontLineFormat::decode(bytes);
        if (!table) {
            return failed(table.error());
        }
        work.tables.at(i) = *table;
    }
    const Result<FrontLineTable> lines = FrontLineFormat::decode(merged.merged);
    if (!lines) {
        return failed(lines.error());
    }
    m_merge = std::move(work);
    m_choices.assign(choosable().size(), FileMerge::Choice::Open);
    // When the target's present bytes cannot be decoded, this stays an empty table, and the merged
    // lines are compared with that to tell whether they are unsaved.
    m_mergeFileHolds = FrontLineTable();
    if (const Result<FrontLineTable> holds = FrontLineFormat::decode(area); holds) {
        m_mergeFileHolds = *holds;
    }
    // Tells load() to keep the merge and its choices, which it otherwise drops, and to take
    // m_mergeFileHolds as the saved state.
    m_startingMerge = true;
    load(target, *lines, area);
    m_startingMerge = false;
    return {};
}

const std::vector<FileMerge::Conflict>& Session::mergeConflicts() const {
    // A reference is returned, so without a merge there has to be an empty list that outlives the
    // call.
    static const std::vector<FileMerge::Conflict> none;
    return m_merge ? m_merge->conflicts : none;
}

// Gives places in the whole list. If the first and third of three conflicts are of points, this
// gives {0, 2}, and choose(1, ...) settles the conflict at place 2.
std::vector<int> Session::choosable() const {
    std::vector<int> points;
    const std::vector<FileMerge::Conflict>& all = mergeConflicts();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].where == FileMerge::Conflict::Where::Points) {
            points.push_back(int(i));
        }
    }
    return points;
}

// Conflicts that are not of points cannot be chosen for and go on counting as left. With 5
// conflicts, 3 of them of points and one of those settled, that is 2 + 2 = 4.
int Session::conflictsLeft() const {
    if (!m_merge) {
        return 0;
    }
    const int others = int(mergeConflicts().size()) - int(m_choices.size());
    return others + int(std::count(m_choices.begin(), m_choices.end(), FileMerge::Choice::Open));
}

// The merge is worked out anew from the three versions with the whole list of choices, but only
// this conflict's line is copied from it. Hand edits on other lines therefore stay, while those on
// this line are replaced, and a second conflict on the same line keeps the choice made for it.
bool Session::choose(int k, FileMerge::Choice choice, const QString& name) {
    // (Undone to before the merge began, there is nothing to choose.)
    if (m_depth > 0 || !m_merge || k < 0 || k >= int(m_choices.size()) ||
        m_choices.size() != choosable().size()) {
        return false;
    }
    const FileMerge::Conflict& conflict =
        m_merge->conflicts.at(std::size_t(choosable().at(std::size_t(k))));
    if (choice == FileMerge::Choice::Both && !FileMerge::bothCanBeTaken(conflict.clash)) {
        return false;  // both sides replaced the same points: one of them, or by hand
    }
    // Tried on a copy, so that lines that cannot be decoded leave the choices as they are.
    std::vector<FileMerge::Choice> choices = m_choices;
    choices.at(std::size_t(k)) = choice;
    const MergeVersions& v = m_merge->versions;
    const Result<FrontLineTable> lines =
        FrontLineFormat::decode(FileMerge::resolved(v.base, v.ours, v.theirs, choices).merged);
    if (!lines) {
        return false;
    }
    Verb verb(*this);
    const WorkState before = now();
    m_choices = std::move(choices);
    m_pending |= Change::Map;
    // Edited by hand: the line stays as the map has it.
    if (choice != FileMerge::Choice::ByHand) {
        for (int row = 0; row < PointGrid::kRows; ++row) {
            m_module.table.at(conflict.line, row) = lines->at(conflict.line, row);
        }
        if (conflict.line + 1 == m_module.currentLine) {
            m_selection = 0;
            m_module.ShowLine(m_module.currentLine, m_rows);
        }
    }
    record(before, name);
    return true;
}

// Does nothing for a new scenario, whose name is not on the disk yet. No step is recorded, and
// finding the same list again announces nothing.
void Session::findCampaign() {
    if (m_depth > 0 || m_lastFile.isEmpty() || m_lastFileIsNew) {
        return;
    }
    Verb verb(*this);
    std::vector<QString> found = Campaign::of(QDir::cleanPath(TypedPath::absolute(m_lastFile)));
    if (found != m_campaign) {
        m_campaign = std::move(found);
        m_findings.reset();
        m_pending |= Change::Map;
    }
}

// Compares paths as text, so the last file's name is made absolute and cleaned in the same way as
// the one that findCampaign() starts from.
int Session::placeInCampaign() const {
    if (m_campaign.empty() || m_lastFile.isEmpty()) {
        return -1;
    }
    const auto at = std::find(m_campaign.begin(), m_campaign.end(),
                              QDir::cleanPath(TypedPath::absolute(m_lastFile)));
    return at == m_campaign.end() ? -1 : int(at - m_campaign.begin());
}

void Session::changeOnionSkin(const std::optional<ScenarioMap::Reference>& skin) {
    if (m_depth > 0 || skin == m_onionSkin) {
        return;
    }
    Verb verb(*this);
    m_onionSkin = skin;
    m_pending |= Change::Map;
}

// Unlike switchLine(), this commits nothing: rows typed and not stored leave the grid, and undoing
// the step brings them back.
void Session::showFirstLine() {
    if (m_depth > 0) {
        return;
    }
    Verb verb(*this);
    m_module.currentLine = 1;
    m_selection = 0;
    m_module.ShowLine(1, m_rows);
    record(verb.before(), QStringLiteral("Line 1"));
}

// Call it once the lines are in the file: the present table becomes the saved state whatever
// happens to the map file. It has no depth check, so it also takes effect inside another verb, and
// it adds no step to the history.
void Session::saved(const QString& path, const QByteArray& area) {
    Verb verb(*this);
    m_lastFile = path;
    m_lastFileTable = m_module.table;
    m_lastFileArea = area;
    m_changedOnDisk = false;
    m_fileGone = false;
    m_lastFileIsNew = false;
    m_notFrontLines.clear();  // it is one now
    writeMapFile(path);
    m_findings.reset();
    m_pending |= Change::File;
}

// Three outcomes: a valid map file, one that is there or was tried but gives no map, and none at
// all. m_mapOnDisk is emptied first, so a picture taken from the settings differs from it and
// counts as unsaved until a save writes it.
void Session::readMapFile(const QString& path) {
    m_mapProblem.clear();
    m_mapFromSettings = false;
    m_mapOnDisk = ScenarioMap{};
    const QString file = TypedPath::absolute(path);
    const Result<std::optional<MapFile::OnDisk>> read = MapFile::readBeside(file);
    if (read && *read && (*read)->map) {
        m_map = m_mapOnDisk = *(*read)->map;
        return;
    }
    // Either reading failed, or a file was found whose content is no valid map. Both leave an
    // empty map equal to m_mapOnDisk, so the failure alone does not make the work unsaved.
    if (!read || *read) {
        // Not valid: named in a finding, and the scenario goes on without it.
        m_mapProblem = (!read ? read.error() : (*read)->map.error()) +
                       QStringLiteral(
                           ". The scenario was loaded without its map file; Save "
                           "does not write over it until it is corrected or removed.");
        m_map = ScenarioMap{};
        return;
    }
    // No map file yet: an earlier version may have kept this file's picture in the settings,
    // which the next save moves into the map file.
    const std::optional<ScenarioMap> kept = LegacyPictures::of(file);
    m_map = kept ? *kept : ScenarioMap{};
    m_mapFromSettings = kept.has_value();
}

// What lies on the disk is read again before writing, so a map file that has become unreadable
// since the load is left alone. Each early return leaves m_mapOnDisk as it was, so a map that
// differed from it still counts as unsaved.
void Session::writeMapFile(const QString& path) {
    const QString file = TypedPath::absolute(path);
    const QString mapFile = MapFile::pathFor(file);
    const Result<QByteArray> bytes = MapFile::format(m_map, file);
    if (!bytes) {
        m_mapProblem = QStringLiteral("%1 was not written: %2.")
                           .arg(FrontLineFile::quotedName(mapFile), bytes.error());
        return;
    }
    const Result<std::optional<MapFile::OnDisk>> onDisk = MapFile::readBeside(file);
    if (!onDisk || (*onDisk && !(*onDisk)->map)) {
        m_mapProblem = (!onDisk ? onDisk.error() : (*onDisk)->map.error()) +
                       QStringLiteral(
                           ". It was not written over: correct it or remove it, then "
                           "save again.");
        return;
    }
    // Written only when it would hold something else; none for a map of nothing.
    const bool same = *onDisk ? (*onDisk)->bytes == *bytes : m_map == ScenarioMap{};
    if (!same) {
        const SafeSave::Outcome written = SafeSave::write(*bytes, mapFile, SafeSave::Tail::Drop);
        if (!written) {
            QString why = FrontLineFile::saveMessage(written.error(), mapFile);
            const QString nothing = QStringLiteral(" Nothing was saved.");
            // The ready-made message may end by saying that nothing was saved, which would be
            // untrue here, as the lines are already in their file; that ending is cut off and the
            // sentence below takes its place.
            if (why.endsWith(nothing)) {
                why.chop(nothing.size());
            }
            m_mapProblem = why + QStringLiteral(
                                     " The lines were saved; the map's picture and "
                                     "settings were not.");
            return;
        }
    }
    m_mapProblem.clear();
    m_mapOnDisk = m_map;
    // The settings are cleared last, once the map file holds the picture, so that a failed write
    // does not lose the one copy there is.
    if (m_mapFromSettings) {
        LegacyPictures::forget(file);
        m_mapFromSettings = false;
    }
}

// An equal map has already been turned away above, so the step is pushed directly, without
// record() and its test for a step that changed nothing.
void Session::changeMap(const ScenarioMap& map, const QString& name, int mergeKey) {
    if (m_depth > 0 || map == m_map) {
        return;
    }
    Verb verb(*this);
    WorkState before = now();
    m_map = map;
    m_history.push(new WorkStep(
        std::move(before), now(), name, [this](const WorkState& state) { restore(state); },
        mergeKey));
}

bool Session::takeLine(int n, const std::array<FrontPoint, PointGrid::kRows>& points,
                       const QString& name) {
    if (m_depth > 0 || n < 1 || n > FrontLineFormat::kLines) {
        return false;
    }
    Verb verb(*this);
    for (int row = 0; row < PointGrid::kRows; ++row) {
        m_module.table.at(n - 1, row) = points.at(std::size_t(row));
    }
    if (n == m_module.currentLine) {
        m_selection = 0;
        m_module.ShowLine(qint16(n), m_rows);
    }
    record(verb.before(), name);
    return true;
}

// The present table becomes the saved state although no file holds it, so it is the new-file flag,
// not tableUnsaved(), that says nothing was written yet. The map itself stays, and as m_mapOnDisk
// is emptied, a map with a picture counts as unsaved.
void Session::startNew(const QString& path) {
    if (m_depth > 0) {
        return;
    }
    Verb verb(*this);
    m_lastFile = path;
    m_lastFileTable = m_module.table;
    m_lastFileArea.clear();
    m_changedOnDisk = false;
    m_fileGone = false;
    m_lastFileIsNew = true;
    m_notFrontLines.clear();
    m_mapOnDisk = ScenarioMap{};
    m_mapProblem.clear();
    m_mapFromSettings = false;
    m_findings.reset();
    m_pending |= Change::File;
}

void Session::select(int row) {
    selectRows(row >= 0 ? std::vector<int>{row} : std::vector<int>{});
}

// Adds no step of its own, but the selection is part of each snapshot, so undo and redo bring it
// back. Rows 0 and 3 give bits 1 + 8 = 9.
void Session::selectRows(const std::vector<int>& rows) {
    if (m_depth > 0) {
        return;
    }
    Verb verb(*this);
    m_selection = 0;
    for (int row : PointEdit::pointsAmong(m_rows, rows)) {
        m_selection |= 1u << row;
    }
}

void Session::toggleSelected(int row) {
    std::vector<int> rows = selectedRows();
    const auto at = std::find(rows.begin(), rows.end(), row);
    if (at != rows.end()) {
        rows.erase(at);
    } else {
        // Put at the end without sorting: selectRows() turns the rows into bits, and reading those
        // gives row order again.
        rows.push_back(row);
    }
    selectRows(rows);
}

int Session::selected() const {
    const std::vector<int> rows = selectedRows();
    return rows.empty() ? -1 : rows.front();
}

std::vector<int> Session::selectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < PointGrid::kRows; ++i) {
        if (m_selection >> i & 1u) {
            rows.push_back(i);
        }
    }
    return rows;
}

bool Session::differsFromLastFile() const {
    return !m_lastFile.isEmpty() && (m_module.table != m_lastFileTable || mapUnsaved());
}

bool Session::gridHasUnstoredRows() const {
    for (int i = 0; i < PointGrid::kRows; ++i) {
        if (m_rows.row(i) != m_module.shownRow(m_module.currentLine, i)) {
            return true;
        }
    }
    return false;
}

// Before a file is known, the comparison is with an empty table, so work begun without one counts
// as unsaved.
bool Session::tableUnsaved() const {
    static const FrontLineTable empty;
    return m_module.table != (m_lastFile.isEmpty() ? empty : m_lastFileTable);
}

// The map counts as well: a new picture alone is enough to make this true.
bool Session::hasUnsavedWork() const {
    return tableUnsaved() || mapUnsaved() || gridHasUnstoredRows();
}

// Two caches lie behind this: the whole list, dropped when a verb has changed something, and the
// table's own findings, kept with a copy of the table they belong to. Typing in the grid thus
// rebuilds the first and reuses the second. The reference points into the cache, so don't hold it
// across a verb.
const std::vector<CheckFinding>& Session::findings() const {
    if (!m_findings) {
        // The table's own findings are found again only when the table changed.
        if (!m_tableFindings || m_tableFindings->first != m_module.table) {
            m_tableFindings.emplace(m_module.table, TableCheck::ofTable(m_module.table));
        }
        m_findings = TableCheck::withGrid(m_tableFindings->second, m_rows, m_module.table,
                                          m_module.currentLine);
        addMoves();
        if (m_changedOnDisk) {
            CheckFinding changed;
            changed.severity = CheckFinding::Severity::Warning;
            changed.kind = CheckFinding::Kind::ChangedOnDisk;
            // Without a slash lastIndexOf gives -1, and -1 + 1 = 0 keeps the whole name;
            // "maps/A.DAT" gives "A.DAT".
            const QString name =
                FrontLineFile::printableName(m_lastFile.mid(m_lastFile.lastIndexOf(u'/') + 1));
            changed.text = m_fileGone
                               ? QStringLiteral(
                                     "%1 is gone: another program deleted or moved it since it was "
                                     "loaded here; Save asks before it writes it there again")
                                     .arg(name)
                               : QStringLiteral(
                                     "%1 was changed by another program since it was loaded here: "
                                     "Save asks before it writes over it, and Open loads what it "
                                     "holds now")
                                     .arg(name);
            m_findings->insert(m_findings->begin(), changed);
        }
        // Of the file and the map as a whole, in front of the rest.
        const auto inFront = [this](CheckFinding::Severity severity, CheckFinding::Kind kind,
                                    QString text) {
            CheckFinding f;
            f.severity = severity;
            f.kind = kind;
            f.text = std::move(text);
            m_findings->insert(m_findings->begin(), std::move(f));
        };
        // What is put in front last ends up first: references, then the picture, the map file, the
        // odd records and the change on disk, followed by the findings of table and grid.
        if (!m_notFrontLines.isEmpty()) {
            inFront(CheckFinding::Severity::Error, CheckFinding::Kind::NotFrontLines,
                    m_notFrontLines);
        }
        if (!m_mapProblem.isEmpty()) {
            inFront(CheckFinding::Severity::Warning, CheckFinding::Kind::MapFile, m_mapProblem);
        }
        if (!m_map.picture.isEmpty() && !QFileInfo::exists(m_map.picture)) {
            inFront(CheckFinding::Severity::Warning, CheckFinding::Kind::NoPicture,
                    QStringLiteral("the map's picture %1 is not there: the lines are shown "
                                   "without it, and Save keeps naming it")
                        .arg(FrontLineFile::quotedName(m_map.picture)));
        }
        // Walked backwards, because putting each in front turns the order round; the findings then
        // stand in the order of the references.
        for (auto reference = m_map.references.rbegin(); reference != m_map.references.rend();
             ++reference) {
            if (!QFileInfo::exists(reference->path)) {
                inFront(CheckFinding::Severity::Warning, CheckFinding::Kind::NoReference,
                        QStringLiteral("the reference scenario %1 is not there: the map shows "
                                       "the lines without it, and Save keeps naming it")
                            .arg(FrontLineFile::quotedName(reference->path)));
            } else if (!referenceLines(reference->path)) {
                inFront(CheckFinding::Severity::Warning, CheckFinding::Kind::NoReference,
                        QStringLiteral("the reference scenario %1 is not a front-line file that "
                                       "can be read: the map shows the lines without it")
                            .arg(FrontLineFile::quotedName(reference->path)));
            }
        }
    }
    return *m_findings;
}

// A place of -1 means no campaign and 0 its first scenario, which has none before it to compare
// with.
void Session::addMoves() const {
    const int place = placeInCampaign();
    if (place <= 0) {
        return;
    }
    const QString& before = m_campaign[std::size_t(place - 1)];
    const std::optional<FrontLineTable> lines = referenceLines(before);
    if (!lines) {
        return;
    }
    // The notes are worked out again when one of their three inputs differs: the earlier lines,
    // the present table or the map's movesNotedFrom.
    if (!m_moves || m_moves->before != *lines || m_moves->now != m_module.table ||
        m_moves->from != m_map.movesNotedFrom) {
        m_moves = MovesFound{
            *lines, m_module.table, m_map.movesNotedFrom,
            FrontMoves::of(*lines, m_module.table, m_map.movesNotedFrom, Campaign::nameOf(before))};
    }
    // Each in its place among the others: by line, then row.
    for (const CheckFinding& note : m_moves->notes) {
        const auto after =
            std::find_if(m_findings->begin(), m_findings->end(), [&note](const CheckFinding& f) {
                return f.line > note.line || (f.line == note.line && f.row > note.row);
            });
        m_findings->insert(after, note);
    }
}

// A first request makes an entry of size -1, which no file has, so the file is looked at. The
// entry is renewed before reading, so a file that cannot be read is remembered as having no lines
// until its size or time changes.
std::optional<FrontLineTable> Session::referenceLines(const QString& path) const {
    const QFileInfo info(path);
    ReferenceRead& read = m_referencesRead[path];
    if (read.size != info.size() || read.modified != info.lastModified()) {
        read = {info.size(), info.lastModified(), std::nullopt};
        // Read as front lines only when the reader's rule takes its bytes as such.
        if (info.exists()) {
            const Result<FrontLineFile::RawArea> raw = FrontLineFile::readRecordArea(path);
            if (raw && !FrontLineFormat::whyNotAFrontLineFile(raw->area)) {
                if (const Result<FrontLineTable> table = FrontLineFormat::decode(raw->area)) {
                    read.table = *table;
                }
            }
        }
    }
    return read.table;
}

// Without a record area from a load or save there is nothing to compare, and the file counts as
// unchanged. One that cannot be read counts as changed, and as gone only if nothing exists at its
// name, so gone implies changed.
void Session::checkFileOnDisk() {
    if (m_depth > 0) {
        return;
    }
    bool changed = false;
    bool gone = false;
    if (!m_lastFile.isEmpty() && !m_lastFileArea.isEmpty()) {
        const Result<FrontLineFile::RawArea> now = FrontLineFile::readRecordArea(m_lastFile);
        changed = !now || now->area != m_lastFileArea;
        gone = !now && !QFileInfo::exists(m_lastFile);
    }
    // A Verb is opened only when one of the two answers turns, so looking again and finding the
    // same announces nothing.
    if (changed != m_changedOnDisk || gone != m_fileGone) {
        Verb verb(*this);
        m_changedOnDisk = changed;
        m_fileGone = gone;
        m_findings.reset();
        m_pending |= Change::File;
    }
}
