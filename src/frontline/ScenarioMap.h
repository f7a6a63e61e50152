#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "frontline/WorldFile.h"

// What a scenario holds beside its front lines, as its map file keeps it: the picture under the
// lines and where it lies, how strongly it shows, and how the map snaps and draws its grid.
struct ScenarioMap {
    static constexpr int kOpacity = 60;  // percent, until the user says otherwise

    QString picture;  // absolute; empty: no picture
    // Where the picture lies, as the six numbers of a world file (WorldFile::Place) in grid
    // units; none: where its own world file says, else stretched over the map area.
    std::optional<WorldFile::Place> place;
    int opacity = kOpacity;
    bool pictureShown = true;  // hidden: kept, but not drawn
    int snapStep = 1;          // 1, 5 or 10 grid units
    bool snapToPoints = false;
    bool gridShown = true;
    // A line that lies farther than this from where the campaign's scenario before has it is
    // noted, in grid units.
    int movesNotedFrom = 20;
    // Another scenario's front-line file shown under these lines, dimmed.
    struct Reference {
        static constexpr int kOpacity = 50;  // percent
        QString path;                        // absolute
        bool shown = true;
        int opacity = kOpacity;
        bool operator==(const Reference&) const = default;
    };
    std::vector<Reference> references;

    bool operator==(const ScenarioMap&) const = default;
};
