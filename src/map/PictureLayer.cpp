#include "map/PictureLayer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPointer>
#include <QSettings>

#include "frontline/FileName.h"
#include "frontline/FrontLineFile.h"
#include "frontline/TypedPath.h"
#include "map/PictureItem.h"
#include "picture/PictureReader.h"
#include "picture/PictureThreads.h"
#include "picture/PictureTileFile.h"
#include "picture/PictureTiles.h"
#include "session/Session.h"
#include "ui/CancelFirstQuestion.h"
#include "ui/ErrorBox.h"

namespace {

// What a reading thread found, handed to the layer on its own thread; dropped if the layer is
// gone by then.
template <typename Then>
void onLayersThread(const QPointer<PictureLayer>& guard, Then then) {
    if (!guard) {
        return;
    }
    QMetaObject::invokeMethod(
        guard.data(),
        [guard, then = std::move(then)] {
            if (guard) {
                then(guard.data());
            }
        },
        Qt::QueuedConnection);
}

// Opacity steps that follow each other are one step of the history.
constexpr int kOpacityMerge = 100;

QString nameOf(const QString& path) {
    return FileName::shown(path.mid(path.lastIndexOf(u'/') + 1));
}

}  // namespace

PictureLayer::PictureLayer(Session& session, QGraphicsScene& scene, QWidget& window)
    : QObject(&scene), m_session(session), m_scene(scene), m_window(window) {}

QSize PictureLayer::s_heldAtMost = PictureReader::kLargest;

PictureLayer::Readers PictureLayer::ownReaders() {
    return {.file = [](const QString& path,
                       QSize largest) { return PictureReader::readFile(path, largest); },
            .part = &PictureReader::readPart};
}

PictureLayer::Readers PictureLayer::s_readers = PictureLayer::ownReaders();

PictureLayer::~PictureLayer() = default;

void PictureLayer::setPicture(const QString& path) {
    m_failed.clear();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!m_reading.isEmpty() && absolute == m_reading) {
        // Being read already as the map's picture: that read serves, taken as chosen, and the
        // picture is not decoded twice.
        m_readingChosen = true;
        return;
    }
    read(absolute, true);
}

void PictureLayer::read(const QString& path, bool chosen) {
    // A large picture takes a while to decode even at the size it is read at, and the windows
    // stay usable meanwhile.
    const int request = ++*m_request;
    m_reading = chosen ? QString() : path;
    m_readingChosen = false;
    emit status(QStringLiteral("reading %1 ...").arg(nameOf(path)));
    pictureThreads().start([request, path, chosen, heldAtMost = s_heldAtMost,
                            readFile = s_readers.file, latest = m_request,
                            guard = QPointer<PictureLayer>(this)] {
        // A JPEG shown first at a fraction of its size, at once; its detail follows.
        const PictureReader::Header header = PictureReader::headerOf(path);
        const bool sooner = PictureReader::showsSoonerScaled(header, heldAtMost);
        // A picture of a format that decodes whole whatever is asked of it (or a JPEG turned by
        // its own orientation, whose parts are of the pixels as stored), larger than it is held:
        // decoded once, turned, halved to the size held, its detail then kept as tiles.
        const int halvings =
            header.scaledParts ? 0 : PictureReader::halvingsFor(header.source, heldAtMost);
        std::vector<QImage> levels;
        PictureReader::Picture picture;
        if (halvings > 0) {
            picture = readFile(path, header.source);
            if (!picture.image.isNull()) {
                levels = PictureTileFile::halvings(std::move(picture.image), halvings);
                picture.image = levels.back();
            }
        } else {
            picture = readFile(path, sooner ? PictureReader::kFirst : heldAtMost);
        }
        const Read read{.detailFollows = (sooner || !levels.empty()) && !picture.image.isNull(),
                        .scaledParts = header.scaledParts};
        onLayersThread(guard, [request, path, chosen, picture, read](PictureLayer* layer) {
            layer->m_source = picture.source.isValid() ? picture.source : picture.image.size();
            layer->arrived(request, path, chosen, picture.image, picture.error, read);
        });
        if (!guard || !read.detailFollows || latest->load() != request) {
            return;  // read whole already, or another picture is wanted now
        }
        if (!levels.empty()) {
            const PictureTileFile::Made made = PictureTileFile::make(levels);
            onLayersThread(guard, [request, path, made](PictureLayer* layer) {
                layer->kept(request, path, made.file, made.error);
            });
            return;
        }
        const PictureReader::Picture whole = readFile(path, heldAtMost);
        onLayersThread(guard, [request, path, whole](PictureLayer* layer) {
            layer->detailed(request, path, whole.image, whole.error);
        });
    });
}

void PictureLayer::kept(int request, const QString& path,
                        const std::shared_ptr<const PictureTileFile>& file, const QString& error) {
    if (request != *m_request || path != m_path || !m_item) {
        return;  // another picture is shown or wanted now
    }
    if (file) {
        addTiles(
            [file](const QString&, QRect clip, QSize size) { return file->readPart(clip, size); });
    } else {
        emit status(
            shownAt(path) +
            QStringLiteral(": its detail could not be kept for zooming in: %1.").arg(error));
    }
    emit complete();
}

QString PictureLayer::shownAt(const QString& path) const {
    return QStringLiteral("%1 is shown at %2 × %3 pixels of its %4 × %5")
        .arg(FrontLineFile::quotedName(path))
        .arg(m_decoded.width())
        .arg(m_decoded.height())
        .arg(m_source.width())
        .arg(m_source.height());
}

void PictureLayer::addTiles(PictureTiles::PartReader reader) {
    const qint64 budget = QSettings(QStringLiteral("Korvane"), QStringLiteral("korvane"))
                              .value(QStringLiteral("map/pictureTilesMiB"), kTilesMiB)
                              .toLongLong();
    m_tiles = new PictureTiles(m_path, m_source, std::max<qint64>(budget, 1) << 20,
                               std::move(reader), this);
    static_cast<PictureItem*>(m_item)->setTiles(m_tiles);
    connect(m_tiles, &PictureTiles::arrived, this, &PictureLayer::changed);
    connect(m_tiles, &PictureTiles::failed, this, [this, path = m_path](const QString& why) {
        emit status(QStringLiteral("A part of %1 could not be read: %2.")
                        .arg(FrontLineFile::quotedName(path), why));
    });
}

void PictureLayer::detailed(int request, const QString& path, const QImage& image,
                            const QString& error) {
    if (request != *m_request || path != m_path || !m_item) {
        return;  // another picture is shown or wanted now
    }
    if (image.isNull()) {
        emit status(shownAt(path) +
                    QStringLiteral(": the rest of its detail could not be read: %1.").arg(error));
        // Its parts would fail alike, each time the view moves.
        delete m_tiles;
        m_tiles = nullptr;
        emit complete();
        return;
    }
    // The same picture in more pixels, where it lies: no step, and no other change.
    m_item->setPixmap(QPixmap::fromImage(image));
    m_decoded = image.size();
    place();
    emit complete();
}

void PictureLayer::arrived(int request, const QString& path, bool chosen, QImage image,
                           const QString& error, Read read) {
    if (request != *m_request) {
        return;  // a later picture was asked for meanwhile
    }
    chosen = chosen || std::exchange(m_readingChosen, false);
    m_reading.clear();
    emit status(QString());
    if (image.isNull()) {
        const QString why = QStringLiteral("%1 is not a picture that can be read: %2.")
                                .arg(FrontLineFile::quotedName(path), error);
        if (chosen) {
            ErrorBox::show(&m_window, why + QStringLiteral(" The map is as it was."));
        } else {
            // The scenario's own picture: none is shown (the findings say when it is missing),
            // and it is not read again until the scenario is.
            m_failed = path;
            dropPicture();
            emit status(why);
            emit changed();
        }
        emit shown(false);
        return;
    }
    const Result<std::optional<WorldFile::Place>> world = WorldFile::readBeside(path);
    if (!world && chosen) {
        ErrorBox::show(&m_window, world.error() + QStringLiteral(". The picture is fitted to the "
                                                                 "map area instead."));
    }
    m_worldFile = world ? *world : std::nullopt;
    dropPicture();
    m_path = path;
    m_decoded = image.size();
    // Handed over, not copied: a large picture is held once. Where it is held at fewer pixels
    // than its own, a JPEG's detail comes as tiles where the map shows it: a JPEG reads a part
    // of itself at a scale directly. Another format's comes once it is cut (kept).
    const bool tiled = image.size() != m_source && read.scaledParts;
    auto* item = new PictureItem(QPixmap::fromImage(std::move(image)));
    m_scene.addItem(item);
    m_item = item;
    if (tiled) {
        addTiles(s_readers.part);
    }
    m_item->setTransformationMode(Qt::SmoothTransformation);
    m_item->setZValue(0);
    if (chosen && m_session.scenarioMap().picture != path) {
        ScenarioMap map = m_session.scenarioMap();
        map.picture = path;
        map.place.reset();  // where its world file says, else over the map area
        map.pictureShown = true;
        m_session.changeMap(map, QStringLiteral("Picture %1").arg(nameOf(path)));
    }
    follow();
    emit shown(true);
    if (!read.detailFollows) {
        emit complete();
    }
}

void PictureLayer::dropPicture() {
    delete m_item;
    m_item = nullptr;
    delete m_tiles;
    m_tiles = nullptr;
    m_path.clear();
}

WorldFile::Place PictureLayer::ownPlace() const {
    return m_worldFile ? *m_worldFile : PicturePlace::fitted(m_source);
}

void PictureLayer::follow(bool afresh) {
    if (afresh) {
        m_failed.clear();
    }
    const ScenarioMap& map = m_session.scenarioMap();
    if (map.picture.isEmpty()) {
        ++*m_request;  // whatever is still being read is no longer wanted
        m_reading.clear();
        if (m_item) {
            dropPicture();
            emit changed();
        }
        return;
    }
    if (map.picture != m_path) {
        if (map.picture != m_reading && map.picture != m_failed) {
            read(map.picture, false);
        }
        return;
    }
    if (m_dragging) {
        return;  // the drag's place stays until it ends
    }
    m_item->setOpacity(map.pictureShown ? map.opacity / 100.0 : 0);
    m_place = map.place ? *map.place : ownPlace();
    place();
}

void PictureLayer::place() {
    // From the pixels read (perhaps scaled down) to the picture's own, then to grid units.
    m_item->setTransform(PictureReader::toGrid(m_place, m_source, m_decoded));
    m_item->setPos(0, 0);
    emit changed();
}

QImage PictureLayer::shownImage() const {
    // A raster pixmap hands its image over without a copy.
    return m_item && m_item->opacity() > 0 ? m_item->pixmap().toImage() : QImage();
}

QTransform PictureLayer::pixelsToGrid() const {
    return m_item ? m_item->transform() : QTransform();
}

PictureLayer::Alignment PictureLayer::alignment() const {
    return m_item ? PicturePlace::alignmentOf(m_place, m_source) : Alignment{};
}

QString PictureLayer::stepName(double toScale) const {
    const double from = m_dragging ? m_dragFromScale : PicturePlace::scaleOf(m_place, m_source);
    if (std::abs(toScale - from) <= 1e-9 * std::abs(from)) {
        return QStringLiteral("Move the picture");
    }
    return QStringLiteral("Scale the picture by %1").arg(QString::number(toScale / from, 'g', 4));
}

bool PictureLayer::holds(const WorldFile::Place& place) {
    if (PicturePlace::isFinite(place) && place.a * place.e - place.b * place.d != 0) {
        return true;
    }
    ErrorBox::show(&m_window, QStringLiteral("The picture cannot lie there: a number of its place "
                                             "would be too large, or too small, to be kept. It "
                                             "stays where it was."));
    return false;
}

void PictureLayer::setPart(PicturePlace::Part part, double value) {
    if (!m_item) {
        return;
    }
    const WorldFile::Place to = PicturePlace::withPart(m_place, m_source, part, value);
    if (!holds(to)) {
        emit changed();  // the boxes show the place as it is
        return;
    }
    const QString name = stepName(PicturePlace::scaleOf(to, m_source));
    ScenarioMap map = m_session.scenarioMap();
    map.place = to;
    m_session.changeMap(map, name);
    follow();
}

void PictureLayer::setAlignment(Alignment alignment) {
    const Alignment now = this->alignment();
    if (alignment.x != now.x) {
        setPart(PicturePlace::Part::X, alignment.x);
    }
    if (alignment.y != now.y) {
        setPart(PicturePlace::Part::Y, alignment.y);
    }
    if (alignment.scale != now.scale) {
        setPart(PicturePlace::Part::Scale, alignment.scale);
    }
}

int PictureLayer::opacity() const {
    return m_session.scenarioMap().opacity;
}

void PictureLayer::setOpacity(int percent) {
    if (!m_item) {
        emit changed();  // nothing to show it on: the slider goes back
        return;
    }
    ScenarioMap map = m_session.scenarioMap();
    map.opacity = percent;
    m_session.changeMap(map, QStringLiteral("Picture opacity %1 %").arg(percent), kOpacityMerge);
}

void PictureLayer::moveBy(double dx, double dy) {
    if (!m_item) {
        return;
    }
    if (!m_dragging) {
        m_dragging = true;
        m_dragFromScale = PicturePlace::scaleOf(m_place, m_source);
    }
    const WorldFile::Place to = PicturePlace::movedBy(m_place, dx, dy);
    if (PicturePlace::isFinite(to)) {
        m_place = to;
        place();
    }
}

void PictureLayer::scaleBy(double factor, double aroundX, double aroundY) {
    if (!m_item) {
        return;
    }
    if (!m_dragging) {
        m_dragging = true;
        m_dragFromScale = PicturePlace::scaleOf(m_place, m_source);
    }
    // Within what the scale field takes; the place under the drag's start stays put.
    const double now = PicturePlace::scaleOf(m_place, m_source);
    const double scale = std::clamp(now * factor, 0.01, 100.0);
    const WorldFile::Place to = PicturePlace::scaledBy(m_place, scale / now, aroundX, aroundY);
    if (PicturePlace::isFinite(to)) {
        m_place = to;
        place();
    }
}

void PictureLayer::finishDrag() {
    if (!m_dragging) {
        return;
    }
    const QString name = stepName(PicturePlace::scaleOf(m_place, m_source));
    m_dragging = false;
    ScenarioMap map = m_session.scenarioMap();
    map.place = m_place;
    m_session.changeMap(map, name);
    follow();
}

void PictureLayer::cancelDrag() {
    m_dragging = false;
    follow();
}

void PictureLayer::writeWorldFile() {
    if (!m_item) {
        ErrorBox::show(&m_window, QStringLiteral("The map has no picture, so there is no place "
                                                 "to write into a world file."));
        return;
    }
    const QString file = WorldFile::nameFor(m_path);
    const QString folder = TypedPath::folderOf(file);
    if (::faccessat(AT_FDCWD, FileName::encode(folder).constData(), W_OK, AT_EACCESS) != 0) {
        ErrorBox::show(&m_window,
                       QStringLiteral("The world file %1 cannot be written: its folder %2 may "
                                      "not be written into: %3.")
                           .arg(FrontLineFile::quotedName(file), FrontLineFile::quotedName(folder),
                                QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // What is at that name is named before it is written over, or refused as what it is.
    const WorldFile::AtName there = WorldFile::atName(file);
    if (there.kind == WorldFile::AtName::Kind::Refused) {
        ErrorBox::show(&m_window, there.what + QStringLiteral("; nothing was written."));
        return;
    }
    const QString readers = QStringLiteral(
                                "Programs that read world files (GIS programs, "
                                "frntline render --background) then place %1 there "
                                "too.")
                                .arg(nameOf(m_path));
    const QString details =
        there.kind == WorldFile::AtName::Kind::OtherFile
            ? QStringLiteral("%1 is there now and is not a world file: %2. Write replaces it. ")
                      .arg(FrontLineFile::quotedName(file), there.what) +
                  readers
        : there.kind == WorldFile::AtName::Kind::WorldFile
            ? QStringLiteral("The world file there now is replaced. ") + readers
            : readers;
    if (!CancelFirstQuestion::ask(&m_window,
                                  {.icon = QMessageBox::Question,
                                   .objectName = QStringLiteral("writeWorldFile"),
                                   .text = QStringLiteral("Write the picture's place into %1?")
                                               .arg(FrontLineFile::quotedName(file)),
                                   .details = details,
                                   .act = QStringLiteral("&Write"),
                                   .actObjectName = QStringLiteral("write")})) {
        return;
    }
    const Result<void> written = WorldFile::writeBeside(m_path, m_place);
    if (!written) {
        ErrorBox::show(&m_window, written.error());
        return;
    }
    m_worldFile = m_place;
    emit status(QStringLiteral("Wrote %1").arg(nameOf(file)));
}
