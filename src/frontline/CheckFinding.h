#pragma once

#include <QString>

// One thing the checks found: how much it matters, where it is, and one sentence that says what
// will happen and how to fix it. The sentence is the same in the editor and in `frntline check`;
// each puts its own place in front of it.
struct CheckFinding {
    enum class Severity {
        Error,    // Save will refuse, or the file will not hold what is shown
        Warning,  // something shown or stored that the target program will not read
        Note,     // read as it is, but likely not what was meant
    };
    enum class Kind {
        Uncommitted,    // typed into the grid, not yet stored
        ClearedX,       // the X text cleared, the stored point kept
        NoX,            // a row with text or a tick but no X: nothing of it is stored
        NotANumber,     // a text that a commit cannot convert
        EndsTheLine,    // 0 and 0 typed: the point goes and the line ends there
        BehindTheEnd,   // a point stored behind the line's end: written, never read
        CannotBeHeld,   // a coordinate the file cannot hold
        OnePoint,       // a line of one point draws nothing
        OffTheMap,      // a point outside the map area
        Crossing,       // two lines cross
        SelfCrossing,   // a line crosses itself
        LiesOn,         // a stretch of a line lies on another line, hidden under it
        ChangedOnDisk,  // the file was changed by another program since it was loaded or saved
        MapFile,        // the map file beside it cannot be read, is not valid or was not written
        NoPicture,      // the map's picture is not there
        NoReference,    // a reference scenario the map names is not there
        NotFrontLines,  // the file loaded does not look like a front-line file
        MovedFront,     // a line lies far from where the scenario before had it
    };

    Severity severity = Severity::Note;
    Kind kind = Kind::Uncommitted;
    int line = 0;       // 1..20; 0 for the file as a whole
    int row = -1;       // 0..28, the grid's row and the file's record; -1 for the whole line
    QString text;       // begins in lower case: a place goes in front of it
    int otherLine = 0;  // the line crossed, for a crossing
    double x = 0;       // where, in grid units, for a crossing
    double y = 0;

    bool operator==(const CheckFinding&) const = default;

    static QString severityName(Severity severity) {
        switch (severity) {
            case Severity::Error:
                return QStringLiteral("error");
            case Severity::Warning:
                return QStringLiteral("warning");
            case Severity::Note:
                break;
        }
        return QStringLiteral("note");
    }
};
