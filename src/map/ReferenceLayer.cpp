#include "map/ReferenceLayer.h"

#include <algorithm>
#include <array>

#include <QDir>
#include <QFileInfo>

#include "session/Session.h"

namespace ReferenceLayer {

namespace {

// One colour a reference, dark enough to show through its opacity over a picture or the grey
// map area, and apart from each other: near black, brown, purple, teal.
QColor colourOf(std::size_t index, int opacity) {
    static const std::array<QColor, 4> colours{QColor(20, 20, 30), QColor(110, 55, 0),
                                               QColor(90, 20, 130), QColor(0, 90, 90)};
    QColor colour = colours.at(index % colours.size());
    colour.setAlpha(std::clamp(opacity, 0, 100) * 255 / 100);
    return colour;
}

}  // namespace

QString nameOf(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().dirName();
    return folder.isEmpty() ? info.fileName() : folder;
}

std::vector<Shown> shownOf(const Session& session) {
    const std::vector<ScenarioMap::Reference>& references = session.scenarioMap().references;
    std::vector<Shown> shown;
    for (std::size_t i = 0; i < references.size(); ++i) {
        const ScenarioMap::Reference& reference = references[i];
        if (!reference.shown) {
            continue;
        }
        if (const std::optional<FrontLineTable> table = session.referenceLines(reference.path)) {
            shown.push_back({nameOf(reference.path), colourOf(i, reference.opacity), *table});
        }
    }
    return shown;
}

}  // namespace ReferenceLayer
