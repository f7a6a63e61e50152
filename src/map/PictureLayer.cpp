#include "map/PictureLayer.h"

#include <algorithm>

#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>

#include "frontline/FrontLineFile.h"
#include "ui/ErrorBox.h"

namespace {

const QRectF kMapArea(0, 0, 640, 320);
// The largest picture kept whole; a larger one is read scaled down to this (the map area is
// 640 units wide, so even this gives 12 pixels a unit).
const QSize kLargestPicture(8192, 4096);

// Kept per front-line file, by its absolute path.
QString groupOf(const QString& file) {
    return QString::fromLatin1(file.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

}  // namespace

PictureLayer::PictureLayer(QGraphicsScene& scene, QWidget& window)
    : QObject(&scene), m_scene(scene), m_window(window) {}

void PictureLayer::setPicture(const QString& path) {
    // A picture of 16384 x 8192 pixels takes seconds to decode, and the windows stay usable
    // meanwhile.
    const int request = ++m_request;
    emit status(QStringLiteral("reading %1 ...").arg(QFileInfo(path).fileName()));
    QThreadPool::globalInstance()->start([request, path, guard = QPointer<PictureLayer>(this)] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.width() > kLargestPicture.width() || size.height() > kLargestPicture.height()) {
            reader.setScaledSize(size.scaled(kLargestPicture, Qt::KeepAspectRatio));
        }
        const QImage image = reader.read();
        const QString error = reader.errorString();
        if (!guard) {
            return;
        }
        // Back on the window's thread; dropped if the layer is gone by then.
        QMetaObject::invokeMethod(
            guard,
            [guard, request, path, image, error] {
                if (guard) {
                    guard->show(request, path, image, error);
                }
            },
            Qt::QueuedConnection);
    });
}

void PictureLayer::show(int request, const QString& path, const QImage& image,
                        const QString& error) {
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
    delete m_item;
    m_item = m_scene.addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    m_item->setZValue(0);
    m_item->setOpacity(m_opacity / 100.0);
    m_size = image.size();
    m_path = QFileInfo(path).absoluteFilePath();
    place();
    remember();
    emit shown(true);
}

void PictureLayer::setAlignment(Alignment alignment) {
    m_alignment = alignment;
    place();
    remember();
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
        setAlignment({m_alignment.x + dx, m_alignment.y + dy, m_alignment.scale});
    }
}

void PictureLayer::scaleBy(double factor, double aroundX, double aroundY) {
    if (!m_item) {
        return;
    }
    // Within what the scale field takes; the place under the drag's start stays put.
    const double scale = std::clamp(m_alignment.scale * factor, 0.01, 100.0);
    const double by = scale / m_alignment.scale;
    setAlignment({aroundX - (aroundX - m_alignment.x) * by,
                  aroundY - (aroundY - m_alignment.y) * by, scale});
}

void PictureLayer::place() {
    if (!m_item) {
        return;
    }
    m_item->setTransform(
        QTransform::fromScale(kMapArea.width() / m_size.width() * m_alignment.scale,
                              kMapArea.height() / m_size.height() * m_alignment.scale));
    m_item->setPos(m_alignment.x, m_alignment.y);
    emit changed();
}

void PictureLayer::remember() const {
    if (m_file.isEmpty() || m_path.isEmpty()) {
        return;
    }
    QSettings settings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
    settings.beginGroup(QStringLiteral("pictures"));
    settings.beginGroup(groupOf(m_file));
    settings.setValue(QStringLiteral("picture"), m_path);
    settings.setValue(QStringLiteral("x"), m_alignment.x);
    settings.setValue(QStringLiteral("y"), m_alignment.y);
    settings.setValue(QStringLiteral("scale"), m_alignment.scale);
    settings.setValue(QStringLiteral("opacity"), m_opacity);
}

void PictureLayer::fileShown(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    if (path.isEmpty() || file == m_file) {
        return;
    }
    m_file = file;
    QSettings settings(QStringLiteral("Korvane"), QStringLiteral("korvane"));
    settings.beginGroup(QStringLiteral("pictures"));
    settings.beginGroup(groupOf(file));
    const QString picture = settings.value(QStringLiteral("picture")).toString();
    if (picture.isEmpty()) {
        remember();  // the picture shown now goes with this file from now on
        return;
    }
    m_alignment = {settings.value(QStringLiteral("x")).toDouble(),
                   settings.value(QStringLiteral("y")).toDouble(),
                   settings.value(QStringLiteral("scale"), 1.0).toDouble()};
    m_opacity = settings.value(QStringLiteral("opacity"), 60).toInt();
    setPicture(picture);
}
