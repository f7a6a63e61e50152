#include "session/LegacyPictures.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "frontline/PicturePlace.h"
#include "picture/PictureReader.h"

namespace LegacyPictures {

namespace {

// Kept per front-line file, by its absolute path.
QString groupOf(const QString& file) {
    return QString::fromLatin1(file.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

QString resolved(const QString& kept, const QString& file) {
    return QDir::isAbsolutePath(kept) ? kept : QFileInfo(file).absoluteDir().filePath(kept);
}

QSettings settings() {
    return QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
}

// The group kept for the file, or an empty text.
QString groupFor(QSettings& pictures, const QString& file) {
    QString own = groupOf(file);
    if (pictures.childGroups().contains(own)) {
        return own;
    }
    for (const QString& other : pictures.childGroups()) {
        const QString kept = pictures.value(other + QStringLiteral("/picture")).toString();
        if (pictures.value(other + QStringLiteral("/name")).toString() ==
                QFileInfo(file).fileName() &&
            !kept.isEmpty() && !QDir::isAbsolutePath(kept) &&
            QFileInfo::exists(resolved(kept, file))) {
            return other;
        }
    }
    return {};
}

}  // namespace

std::optional<ScenarioMap> of(const QString& file) {
    QSettings kept = settings();
    kept.beginGroup(QStringLiteral("pictures"));
    const QString group = groupFor(kept, file);
    if (group.isEmpty()) {
        return std::nullopt;
    }
    kept.beginGroup(group);
    const QString picture = kept.value(QStringLiteral("picture")).toString();
    if (picture.isEmpty()) {
        return std::nullopt;
    }
    ScenarioMap map;
    map.picture = QDir::cleanPath(resolved(picture, file));
    map.opacity =
        std::clamp(kept.value(QStringLiteral("opacity"), ScenarioMap::kOpacity).toInt(), 0, 100);
    // The place was kept as a corner and a scale over the picture as its world file or the map
    // area shaped it; it becomes six numbers of its own, which needs the picture's size.
    const QSize source = PictureReader::sizeOf(map.picture);
    if (source.isValid() && !source.isEmpty()) {
        const Result<std::optional<WorldFile::Place>> world = WorldFile::readBeside(map.picture);
        const WorldFile::Place shape = world && *world ? **world : PicturePlace::fitted(source);
        map.place = PicturePlace::aligned(
            shape, source,
            {kept.value(QStringLiteral("x")).toDouble(), kept.value(QStringLiteral("y")).toDouble(),
             kept.value(QStringLiteral("scale"), 1.0).toDouble()});
    }
    return map;
}

void forget(const QString& file) {
    QSettings kept = settings();
    kept.beginGroup(QStringLiteral("pictures"));
    if (const QString group = groupFor(kept, file); !group.isEmpty()) {
        kept.remove(group);
    }
}

}  // namespace LegacyPictures
