#include "map/PictureLayer.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>

#include "frontline/FrontLineFile.h"
#include "frontline/WorldFile.h"
#include "picture/PictureReader.h"
#include "ui/ErrorBox.h"

namespace {

const QRectF kMapArea(0, 0, 640, 320);
// A move or a scale is written into the world file once the user pauses.
constexpr int kWriteAfterMs = 400;

// Kept per front-line file, by its absolute path.
QString groupOf(const QString& file) {
    return QString::fromLatin1(file.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

// A picture beside or below the front-line file is kept by its path from the file's folder,
// so that the two can move together.
QString keptPath(const QString& picture, const QString& file) {
    const QString relative = QFileInfo(file).absoluteDir().relativeFilePath(picture);
    return relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative) ? picture
                                                                                       : relative;
}

QString resolved(const QString& kept, const QString& file) {
    return QDir::isAbsolutePath(kept) ? kept : QFileInfo(file).absoluteDir().filePath(kept);
}

QTransform placed(const QTransform& shape, double scale, QPointF origin) {
    return QTransform(shape.m11() * scale, shape.m12() * scale, shape.m21() * scale,
                      shape.m22() * scale, origin.x(), origin.y());
}

}  // namespace

PictureLayer::PictureLayer(QGraphicsScene& scene, QWidget& window)
    : QObject(&scene), m_scene(scene), m_window(window) {
    m_worldFileWrite.setSingleShot(true);
    m_worldFileWrite.setInterval(kWriteAfterMs);
    connect(&m_worldFileWrite, &QTimer::timeout, this, [this] { writeWorldFile(false); });
}

PictureLayer::~PictureLayer() {
    if (m_worldFileWrite.isActive()) {
        writeWorldFile(true);  // the last move is not lost with the window
    }
}

void PictureLayer::setPicture(const QString& path) {
    // A large picture takes a while to decode even at the size it is read at, and the windows
    // stay usable meanwhile.
    const int request = ++m_request;
    emit status(QStringLiteral("reading %1 ...").arg(QFileInfo(path).fileName()));
    QThreadPool::globalInstance()->start([request, path, guard = QPointer<PictureLayer>(this)] {
        PictureReader::Picture picture = PictureReader::readFile(path);
        if (!guard) {
            return;
        }
        // Back on the window's thread; dropped if the layer is gone by then.
        QMetaObject::invokeMethod(
            guard,
            [guard, request, path, picture] {
                if (guard) {
                    guard->m_source =
                        picture.source.isValid() ? picture.source : picture.image.size();
                    guard->show(request, path, picture.image, picture.error);
                }
            },
            Qt::QueuedConnection);
    });
}

void PictureLayer::show(int request, const QString& path, QImage image, const QString& error) {
    if (request != m_request) {
        return;  // a later picture was asked for meanwhile
    }
    emit status(QString());
    if (image.isNull()) {
        ErrorBox::show(&m_window,
                       QStringLiteral("%1 is not a picture that can be read: %2. The map is as "
                                      "it was.")
                           .arg(FrontLineFile::quotedName(path), error));
        emit shown(false);
        return;
    }
    if (m_worldFileWrite.isActive()) {
        writeWorldFile(false);  // the place of the picture before this one
    }
    m_path = QFileInfo(path).absoluteFilePath();
    m_toldWorldFileFails = false;
    m_decoded = image.size();
    // Where its world file puts it, else fitted to the map area as the user wanted it.
    const Result<std::optional<WorldFile::Place>> world = WorldFile::readBeside(m_path);
    if (world && *world) {
        const WorldFile::Corners c = WorldFile::cornersOf(**world);
        // Its scale: how wide it lies against the map area. A world file holds ten decimals,
        // so the place is taken to nine: 15 stays 15 and not 15.000000000000002.
        const auto kept = [](double v) { return std::round(v * 1e9) / 1e9; };
        m_scale = kept(std::hypot(c.m11, c.m12) * m_source.width() / kMapArea.width());
        m_shape =
            QTransform(c.m11 / m_scale, c.m12 / m_scale, c.m21 / m_scale, c.m22 / m_scale, 0, 0);
        m_origin = QPointF(kept(c.dx), kept(c.dy));
    } else {
        if (!world) {
            ErrorBox::show(&m_window, world.error() + QStringLiteral(". The picture is fitted to "
                                                                     "the map area instead."));
        }
        m_shape = QTransform::fromScale(kMapArea.width() / m_source.width(),
                                        kMapArea.height() / m_source.height());
        m_scale = m_wanted.scale;
        m_origin = QPointF(m_wanted.x, m_wanted.y);
    }
    delete m_item;
    // Handed over, not copied: a large picture is held once.
    m_item = m_scene.addPixmap(QPixmap::fromImage(std::move(image)));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    m_item->setZValue(0);
    m_item->setOpacity(m_opacity / 100.0);
    place();
    remember();
    emit shown(true);
}

PictureLayer::Alignment PictureLayer::alignment() const {
    if (!m_item) {
        return m_wanted;
    }
    return {m_origin.x(), m_origin.y(), m_scale};
}

void PictureLayer::setAlignment(Alignment alignment) {
    m_wanted = alignment;
    if (!m_item) {
        return;
    }
    m_scale = alignment.scale;
    m_origin = QPointF(alignment.x, alignment.y);
    place();
    placedByUser();
}

void PictureLayer::setOpacity(int percent) {
    m_opacity = percent;
    if (m_item) {
        m_item->setOpacity(percent / 100.0);
        remember();
        emit changed();
    }
}

void PictureLayer::moveBy(double dx, double dy) {
    if (m_item) {
        const Alignment now = alignment();
        setAlignment({now.x + dx, now.y + dy, now.scale});
    }
}

void PictureLayer::scaleBy(double factor, double aroundX, double aroundY) {
    if (!m_item) {
        return;
    }
    // Within what the scale field takes; the place under the drag's start stays put.
    const Alignment now = alignment();
    const double scale = std::clamp(now.scale * factor, 0.01, 100.0);
    const double by = scale / now.scale;
    setAlignment({aroundX - (aroundX - now.x) * by, aroundY - (aroundY - now.y) * by, scale});
}

void PictureLayer::place() {
    // From the pixels read (perhaps scaled down) to the picture's own, then to grid units.
    const QTransform read = QTransform::fromScale(double(m_source.width()) / m_decoded.width(),
                                                  double(m_source.height()) / m_decoded.height());
    m_item->setTransform(read * placed(m_shape, m_scale, m_origin));
    m_item->setPos(0, 0);
    emit changed();
}

void PictureLayer::placedByUser() {
    remember();
    m_worldFileWrite.start();
}

void PictureLayer::writeWorldFile(bool quietly) {
    m_worldFileWrite.stop();
    if (!m_item) {
        return;
    }
    const QTransform t = placed(m_shape, m_scale, m_origin);
    const WorldFile::Place place =
        WorldFile::placeOf({t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()});
    const Result<void> written = WorldFile::writeBeside(m_path, place);
    if (!written && !quietly && !m_toldWorldFileFails) {
        m_toldWorldFileFails = true;  // once a picture, not at every move
        ErrorBox::show(&m_window,
                       QStringLiteral("The picture's place cannot be kept beside it: %1 Korvane "
                                      "keeps it in its own settings instead.")
                           .arg(written.error()));
    }
}

void PictureLayer::remember() const {
    if (m_file.isEmpty() || m_path.isEmpty()) {
        return;
    }
    const Alignment now = alignment();
    QSettings settings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
    settings.beginGroup(QStringLiteral("pictures"));
    settings.beginGroup(groupOf(m_file));
    settings.setValue(QStringLiteral("name"), QFileInfo(m_file).fileName());
    settings.setValue(QStringLiteral("picture"), keptPath(m_path, m_file));
    settings.setValue(QStringLiteral("x"), now.x);
    settings.setValue(QStringLiteral("y"), now.y);
    settings.setValue(QStringLiteral("scale"), now.scale);
    settings.setValue(QStringLiteral("opacity"), m_opacity);
    settings.setValue(QStringLiteral("used"), QDateTime::currentSecsSinceEpoch());
}

void PictureLayer::forgetTheOldest(QSettings& pictures, const QString& keep) {
    // Files that are gone are forgotten; of the others the most recently used are kept.
    std::vector<std::pair<qint64, QString>> kept;
    for (const QString& group : pictures.childGroups()) {
        const QString file = QString::fromUtf8(
            QByteArray::fromBase64(group.toLatin1(), QByteArray::Base64UrlEncoding));
        if (group != keep && !QFileInfo::exists(file)) {
            pictures.remove(group);
        } else {
            kept.emplace_back(pictures.value(group + QStringLiteral("/used")).toLongLong(), group);
        }
    }
    if (kept.size() > std::size_t(kMostRemembered)) {
        std::sort(kept.begin(), kept.end(), std::greater<>());
        for (std::size_t i = kMostRemembered; i < kept.size(); ++i) {
            if (kept[i].second != keep) {
                pictures.remove(kept[i].second);
            }
        }
    }
}

void PictureLayer::fileShown(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    if (path.isEmpty() || file == m_file) {
        return;
    }
    m_file = file;
    QSettings settings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
    settings.beginGroup(QStringLiteral("pictures"));
    QString group = groupOf(file);
    if (!settings.childGroups().contains(group)) {
        // Moved with its picture: a file of the same name whose picture, kept by a relative
        // path, lies where that path leads from here.
        for (const QString& other : settings.childGroups()) {
            const QString kept = settings.value(other + QStringLiteral("/picture")).toString();
            if (settings.value(other + QStringLiteral("/name")).toString() ==
                    QFileInfo(file).fileName() &&
                !kept.isEmpty() && !QDir::isAbsolutePath(kept) &&
                QFileInfo::exists(resolved(kept, file))) {
                group = other;
                break;
            }
        }
    }
    forgetTheOldest(settings, group);
    settings.beginGroup(group);
    const QString picture = settings.value(QStringLiteral("picture")).toString();
    if (picture.isEmpty()) {
        remember();  // the picture shown now goes with this file from now on
        return;
    }
    m_wanted = {settings.value(QStringLiteral("x")).toDouble(),
                settings.value(QStringLiteral("y")).toDouble(),
                settings.value(QStringLiteral("scale"), 1.0).toDouble()};
    m_opacity = settings.value(QStringLiteral("opacity"), 60).toInt();
    setPicture(resolved(picture, file));
}
