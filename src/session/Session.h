#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUndoStack>

#include "frontline/CheckFinding.h"
#include "frontline/FileMerge.h"
#include "frontline/Module1.h"
#include "frontline/PointEdit.h"
#include "frontline/PointGrid.h"
#include "session/GridRows.h"
#include "session/WorkState.h"

// The designer's work and its one owner: the table and the current line (Module1), the grid
// that shows the current line (the editor's, once attached), the scenario's map (its picture
// and settings, kept in the map file beside the front-line file), the one history of steps, the
// file last loaded or saved, the point chosen on the map and the findings. Windows change the
// work through its verbs and draw it again when it announces a change: once for every verb
// (a gesture, a switch, a Refresh, keys typed, a load, a save, an undo or redo), saying what
// changed. A verb asked for while another runs (from inside a message it shows) does nothing.
class Session : public QObject {
    Q_OBJECT
  public:
    enum class Change {
        Table = 0x1,       // the table's points
        Line = 0x2,        // the current line
        Typing = 0x4,      // the grid's rows
        Shown = 0x8,       // the grid filled from the table, as ShowLine fills it
        File = 0x10,       // the file last loaded or saved
        Selection = 0x20,  // the point chosen
        Map = 0x40         // the scenario's map: its picture, where it lies, the snap
    };
    Q_DECLARE_FLAGS(Changes, Change)

    // What one verb changed, announced once when it ends: the kinds of change, and which lines
    // of the table and which rows of the grid, so that each window redraws only those.
    struct Event {
        Changes what;
        quint32 lines = 0;  // bit n - 1: the points of table line n
        quint32 rows = 0;   // bit i: grid row i, as typed or shown anew
        bool testFlag(Change change) const { return what.testFlag(change); }
        bool line(int n) const { return n >= 1 && n <= 32 && (lines >> (n - 1) & 1u); }
        // As the kinds alone, for a listener that needs no more.
        operator Changes() const { return what; }  // NOLINT(google-explicit-constructor)
        bool operator==(const Event&) const = default;
    };

    Session();
    ~Session() override;

    Module1& module() { return m_module; }
    const Module1& module() const { return m_module; }
    // The grid's rows, which the editor shows and the user types into.
    const PointGrid& grid() const { return m_rows; }
    GridRows& rows() { return m_rows; }
    QUndoStack& history() { return m_history; }

    // The line switch, as Refresh and leaving the selector run it: the grid stored into the
    // current line, then the selector's line shown. A commit that fails changes nothing and
    // is announced by commitRefused; the verbs that store say whether they did.
    bool switchLine(const QString& selectorText);
    // Line n chosen elsewhere (on the map, from a finding), as the selector would choose it.
    bool chooseLine(int n);
    // A map edit: its rows written into the grid as the user would type them and stored as
    // Refresh stores them, as one step named after it; its point chosen.
    bool apply(const PointEdit::Edit& edit);
    // The grid stored into the current line as Refresh stores it, before a save: the commit's
    // message when a row cannot be stored, or when rows are typed and no line is chosen.
    Result<void> storeGrid();
    // The user changed row i of the grid.
    void typed(int row);
    // A file's lines loaded into the table; line 1 becomes current and is shown. Its map file,
    // when there is one beside it, is read too (one that is not valid is a finding, and the
    // scenario loads without it). `area` is the record area as read, for the next save to check
    // that nobody changed it.
    void load(const QString& path, const FrontLineTable& lines, const QByteArray& area = {});
    // Line 1 current and shown, as at the end of a load (an OK without a file name).
    void showFirstLine();
    // The table written to the file at `path`; the map file is then written beside it when it
    // would hold something else than it does (a scenario without a picture gets none). A map
    // file that cannot be written is a finding; the front-line file's save counts all the same.
    void saved(const QString& path, const QByteArray& area = {});
    // The scenario's map changed, as one step of that name; steps of the same `mergeKey` (0 or
    // more) that follow each other are one.
    void changeMap(const ScenarioMap& map, const QString& name, int mergeKey = -1);
    // Table line n (1..20) made the 29 points given, as one step named `name`; the grid shows
    // them when n is the current line (rows typed there go, and the step's undo brings them
    // back).
    bool takeLine(int n, const std::array<FrontPoint, PointGrid::kRows>& points,
                  const QString& name);
    const ScenarioMap& scenarioMap() const { return m_map; }
    // A reference scenario's lines as its file holds them, read again only when the file's size
    // or time changed; none when it is not there or is no front-line file. The map draws these,
    // and the findings say which are missing.
    std::optional<FrontLineTable> referenceLines(const QString& path) const;
    // The campaign that the last file belongs to (Campaign::of), looked for when asked: a
    // folder tree is read only when the user steps through it. It stays while the files loaded
    // are among its scenarios; announced as a change of the map when it turns.
    void findCampaign();
    const std::vector<QString>& campaign() const { return m_campaign; }
    // The last file's place among them, or -1 when no campaign is known.
    int placeInCampaign() const;
    // The next load is a step through the campaign from the scenario at `left`: that one is
    // then shown under the new one's lines, the onion skin, until another file is loaded.
    // Empty: the next load is no step.
    void stepFrom(const QString& left) { m_stepFrom = left; }
    // The scenario left by the last step, as the map shows it; hidden or faded by the user for
    // as long as it is shown, which is no step of the history (nothing of it is saved).
    const std::optional<ScenarioMap::Reference>& onionSkin() const { return m_onionSkin; }
    void changeOnionSkin(const std::optional<ScenarioMap::Reference>& skin);
    // A merge of three versions of the file worked on in the map: the base and the two sides'
    // record areas (as read, each a front-line file), the lines merged as the merge merges them
    // loaded as the work, and `target` the file its Save writes (what it holds now: `area`).
    // Each conflict of points is then chosen for as a step; the versions are drawn under the
    // lines. Refused with the reason when the three cannot be merged point by point.
    struct MergeVersions {
        QByteArray base, ours, theirs;
    };
    Result<void> startMerge(const QString& target, const MergeVersions& versions,
                            const QByteArray& area);
    bool merging() const { return m_merge.has_value(); }
    // The merge's conflicts as merge lists them, and of those the conflicts of points, which
    // can be chosen for (their places in the list); the choices, one for each of those.
    const std::vector<FileMerge::Conflict>& mergeConflicts() const;
    std::vector<int> choosable() const;
    const std::vector<FileMerge::Choice>& choices() const { return m_choices; }
    int conflictsLeft() const;
    // The choice for conflict of points `k`, its line made again with it, as one step named
    // `name`; false when it is not one, or when both are asked for where both sides replaced
    // the base's points.
    bool choose(int k, FileMerge::Choice choice, const QString& name);
    // The three versions' lines, to draw them: 0 the base, 1 ours, 2 theirs.
    const FrontLineTable& mergeVersion(int which) const {
        return m_merge->tables.at(std::size_t(which));
    }
    // A new scenario under a name that no file has yet (`korvane NEW.DAT`): the table as it is
    // becomes the work, and `path` the file its Save writes.
    void startNew(const QString& path);
    // The point chosen on the map alone, or none for -1; several points; one more or one
    // less (Shift and a click). Only rows that hold a point can be chosen.
    void select(int row);
    void selectRows(const std::vector<int>& rows);
    void toggleSelected(int row);

    // The first point chosen, or -1; all of them, in row order.
    int selected() const;
    std::vector<int> selectedRows() const;
    bool isSelected(int row) const { return row >= 0 && row < 32 && (m_selection >> row & 1u); }
    QString lastFile() const { return m_lastFile; }
    // Whether the last file is a new scenario's name that nothing has been written to yet.
    bool lastFileIsNew() const { return m_lastFileIsNew; }
    // The record area that the last file held when it was loaded or saved here, or nothing
    // when that is not known.
    QByteArray lastFileArea() const { return m_lastFileArea; }
    // Whether the table differs from the file last loaded or saved (false before any).
    bool differsFromLastFile() const;
    // Whether the grid shows rows that the table does not hold: typed, not stored.
    bool gridHasUnstoredRows() const;
    // Whether the table differs from the file last loaded or saved, or before any file from
    // the empty table that the program starts with.
    bool tableUnsaved() const;
    // Whether the scenario's map differs from what its map file holds (or, without one, from a
    // map of no picture and the settings a map starts with).
    bool mapUnsaved() const { return m_map != m_mapOnDisk; }
    // What Exit would lose: an unsaved table, or rows typed and not stored.
    bool hasUnsavedWork() const;
    // What the target program will read and what Save will do, of the table and the grid.
    const std::vector<CheckFinding>& findings() const;
    // Looks at the file last loaded or saved: whether another program changed it since (then
    // a finding says so, and the next save asks before it writes over it). Announced as a
    // change of the file when that turns.
    void checkFileOnDisk();
    bool fileChangedOnDisk() const { return m_changedOnDisk; }
    // Of those, whether no file is left at its name: deleted or moved.
    bool fileGoneFromDisk() const { return m_fileGone; }

  signals:
    void changed(const Session::Event& event);
    // A switch or a map edit whose commit refused a row: nothing was stored.
    void commitRefused(const CommitError& error);

  private:
    // Collects what changes while a verb runs and announces it once when the verb ends.
    class Verb;
    friend class Verb;

    WorkState now() const;
    void record(const WorkState& before, const QString& name, int mergeKey = -1);
    void restore(const WorkState& state);
    // The grid stored into the current line and the line shown again, as one step.
    Result<void, CommitError> store(const WorkState& before, const QString& name,
                                    int mergeKey = -1);
    QString stepOfSwitch(const WorkState& before) const;
    void readMapFile(const QString& path);
    // The notes of how the fronts moved from the campaign's scenario before, into the findings.
    void addMoves() const;
    void writeMapFile(const QString& path);

    Module1 m_module;
    GridRows m_rows;
    QUndoStack m_history;
    std::array<GridRow, PointGrid::kRows> m_recordedGrid{};  // the grid as the last step left it
    quint32 m_selection = 0;                                 // a bit a row
    QString m_lastFile;
    FrontLineTable m_lastFileTable;
    QByteArray m_lastFileArea;
    bool m_changedOnDisk = false;
    bool m_fileGone = false;
    bool m_lastFileIsNew = false;
    ScenarioMap m_map;
    ScenarioMap m_mapOnDisk;  // what the map file beside the last file holds
    QString m_mapProblem;     // why the map file could not be read or written, a finding's text
    QString m_notFrontLines;  // the last file loaded does not look like a front-line file
    bool m_mapFromSettings = false;  // taken over from an earlier version's settings, unsaved
    mutable std::optional<std::vector<CheckFinding>> m_findings;
    mutable std::optional<std::pair<FrontLineTable, std::vector<CheckFinding>>> m_tableFindings;
    // Each reference scenario's lines as its file was when last read (its size and time).
    struct ReferenceRead {
        qint64 size = -1;
        QDateTime modified;
        std::optional<FrontLineTable> table;
    };
    mutable std::map<QString, ReferenceRead> m_referencesRead;
    struct MergeWork {
        MergeVersions versions;
        std::vector<FileMerge::Conflict> conflicts;
        std::array<FrontLineTable, 3> tables;
    };
    std::optional<MergeWork> m_merge;
    std::vector<FileMerge::Choice> m_choices;
    bool m_startingMerge = false;
    FrontLineTable m_mergeFileHolds;  // what the merge's file holds as it starts
    std::vector<QString> m_campaign;
    QString m_stepFrom;
    std::optional<ScenarioMap::Reference> m_onionSkin;
    // The notes of how the fronts moved from the scenario before, while neither table changed.
    struct MovesFound {
        FrontLineTable before;
        FrontLineTable now;
        int from = 0;
        std::vector<CheckFinding> notes;
    };
    mutable std::optional<MovesFound> m_moves;
    int m_depth = 0;
    Changes m_pending;
    quint32 m_pendingRows = 0;  // rows typed before the verb that announces them began
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Session::Changes)
