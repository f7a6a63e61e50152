#pragma once

#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QTransform>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QImage;
class QSettings;
class QWidget;

// The picture under the map's lines: read on another thread, placed by its world file when it
// has one (earth.jgw beside earth.jpg), else fitted to the map area; then moved and scaled by
// the user, shown at an opacity. Its place is written back into its world file, as GIS
// programs keep it, and kept in the settings for the front-line file it is used with (the
// picture by a path relative to that file when it lies beside or below it), so that it comes
// back with the next load of that file, also after both were moved together.
class PictureLayer : public QObject {
    Q_OBJECT
  public:
    // Its top-left corner in grid units and its scale against the map area (1: as wide as the
    // area).
    struct Alignment {
        double x = 0;
        double y = 0;
        double scale = 1;
        bool operator==(const Alignment&) const = default;
    };

    // Messages go over `window`.
    PictureLayer(QGraphicsScene& scene, QWidget& window);
    ~PictureLayer() override;

    QGraphicsPixmapItem* item() const { return m_item; }
    QString path() const { return m_path; }
    // Read on another thread; `shown` tells when. A file that cannot be read as a picture gets
    // a message and changes nothing. The newest request wins.
    void setPicture(const QString& path);
    Alignment alignment() const;
    void setAlignment(Alignment alignment);
    int opacity() const { return m_opacity; }  // percent
    void setOpacity(int percent);
    // The picture moved by grid units, or scaled around a place that stays put.
    void moveBy(double dx, double dy);
    void scaleBy(double factor, double aroundX, double aroundY);
    // The front-line file shown now (after a load or a save): its picture, place and opacity
    // come back as they were last used with it.
    void fileShown(const QString& path);

  signals:
    void status(const QString& text);
    void shown(bool ok);
    // It lies or shows otherwise: the map draws its backdrop again.
    void changed();

  private:
    void show(int request, const QString& path, QImage image, const QString& error);
    void place();
    // A change of the user's: kept in the settings now, in the world file a moment later.
    void placedByUser();
    void writeWorldFile(bool quietly);
    void remember() const;
    // The places of pictures are kept for this many front-line files at most.
    static constexpr int kMostRemembered = 2000;
    static void forgetTheOldest(QSettings& pictures, const QString& keep);

    QGraphicsScene& m_scene;
    QWidget& m_window;
    QGraphicsPixmapItem* m_item = nullptr;
    QString m_path;
    QString m_file;  // the front-line file the picture goes with
    QSize m_source;  // the picture's own size; it may have been read scaled down
    QSize m_decoded;
    // From the picture's pixels (their corners) to grid units: the shape at scale 1 (fitted
    // to the map area, or as its world file has it), the scale, and where its corner lies.
    QTransform m_shape;
    double m_scale = 1;
    QPointF m_origin;
    Alignment m_wanted;  // for a picture still to come
    int m_opacity = 60;
    int m_request = 0;
    QTimer m_worldFileWrite;
    bool m_toldWorldFileFails = false;
};
