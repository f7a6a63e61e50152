#include "map/ReferenceLayer.h"

#include <algorithm>
#include <array>

#include <QDir>
#include <QFileInfo>

#include "frontline/FrontLineFile.h"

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

QString ReferenceLayer::nameOf(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().dirName();
    return folder.isEmpty() ? info.fileName() : folder;
}

std::vector<ReferenceLayer::Shown> ReferenceLayer::follow(const ScenarioMap& map) {
    std::vector<Shown> shown;
    std::map<QString, Read> kept;
    for (std::size_t i = 0; i < map.references.size(); ++i) {
        const ScenarioMap::Reference& reference = map.references[i];
        const QFileInfo info(reference.path);
        Read read;
        if (const auto before = m_read.find(reference.path); before != m_read.end()) {
            read = before->second;
        }
        if (info.exists() && (read.size != info.size() || read.modified != info.lastModified())) {
            const Result<FrontLineFile::Loaded> loaded = FrontLineFile::read(reference.path);
            read = {info.lastModified(), info.size(),
                    loaded ? std::optional(loaded->table) : std::nullopt};
        } else if (!info.exists()) {
            read = {};  // a finding says so
        }
        kept[reference.path] = read;
        if (reference.shown && read.table) {
            shown.push_back({nameOf(reference.path), colourOf(i, reference.opacity), *read.table});
        }
    }
    m_read = std::move(kept);
    return shown;
}
