#include "map/ReferenceLayer.h"

#include <algorithm>
#include <array>

#include <QDir>
#include <QFileInfo>

#include "frontline/Campaign.h"
#include "session/Session.h"

namespace ReferenceLayer {

namespace {

// One colour a reference, dark enough to show through its opacity over a picture or the grey
// map area, and apart from each other: near black, brown, purple, teal.
QColor faded(QColor colour, int opacity) {
    colour.setAlpha(std::clamp(opacity, 0, 100) * 255 / 100);
    return colour;
}

QColor colourOf(std::size_t index, int opacity) {
    static const std::array<QColor, 4> colours{QColor(20, 20, 30), QColor(110, 55, 0),
                                               QColor(90, 20, 130), QColor(0, 90, 90)};
    return faded(colours.at(index % colours.size()), opacity);
}

}  // namespace

std::optional<ScenarioMap::Reference> onionSkinOf(const Session& session) {
    const std::optional<ScenarioMap::Reference>& skin = session.onionSkin();
    if (!skin) {
        return std::nullopt;
    }
    // Kept as the map's reference too: that one is drawn, once.
    for (const ScenarioMap::Reference& reference : session.scenarioMap().references) {
        if (reference.path == skin->path) {
            return std::nullopt;
        }
    }
    return skin;
}

std::vector<Shown> shownOf(const Session& session) {
    const std::vector<ScenarioMap::Reference>& references = session.scenarioMap().references;
    std::vector<Shown> shown;
    // In a merge, the three versions: the base grey, ours and theirs in colours of their own.
    if (session.merging()) {
        const std::array<std::pair<const char*, QColor>, 3> versions{
            std::pair("base", QColor(110, 110, 110, 150)),
            std::pair("ours", QColor(0, 120, 60, 170)),
            std::pair("theirs", QColor(170, 60, 150, 170))};
        for (int i = 0; i < 3; ++i) {
            shown.push_back({QString::fromLatin1(versions.at(std::size_t(i)).first),
                             versions.at(std::size_t(i)).second, session.mergeVersion(i),
                             i == 0 ? 1.0 : 2.0});  // the base thin
        }
    }
    // The scenario just left lies lowest, in a blue of its own.
    if (const std::optional<ScenarioMap::Reference> skin = onionSkinOf(session);
        skin && skin->shown) {
        if (const std::optional<FrontLineTable> table = session.referenceLines(skin->path)) {
            shown.push_back(
                {Campaign::nameOf(skin->path), faded(QColor(0, 50, 140), skin->opacity), *table});
        }
    }
    for (std::size_t i = 0; i < references.size(); ++i) {
        const ScenarioMap::Reference& reference = references[i];
        if (!reference.shown) {
            continue;
        }
        if (const std::optional<FrontLineTable> table = session.referenceLines(reference.path)) {
            shown.push_back(
                {Campaign::nameOf(reference.path), colourOf(i, reference.opacity), *table});
        }
    }
    return shown;
}

}  // namespace ReferenceLayer
