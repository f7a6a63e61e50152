#pragma once

#include <QObject>
#include <QSize>
#include <QString>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QImage;
class QWidget;

// The picture under the map's lines: read on another thread, fitted to the map area, then
// placed by its top-left corner and a scale, shown at an opacity; its place is kept for the
// front-line file it is used with and comes back with the next load of that file.
class PictureLayer : public QObject {
    Q_OBJECT
  public:
    // Its top-left corner in grid units and its scale against the map area (1: it covers the
    // area exactly).
    struct Alignment {
        double x = 0;
        double y = 0;
        double scale = 1;
        bool operator==(const Alignment&) const = default;
    };

    // Messages go over `window`.
    PictureLayer(QGraphicsScene& scene, QWidget& window);

    QGraphicsPixmapItem* item() const { return m_item; }
    QString path() const { return m_path; }
    // Read on another thread; `shown` tells when. A file that cannot be read as a picture gets
    // a message and changes nothing. The newest request wins.
    void setPicture(const QString& path);
    Alignment alignment() const { return m_alignment; }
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
    void show(int request, const QString& path, const QImage& image, const QString& error);
    void place();
    void remember() const;

    QGraphicsScene& m_scene;
    QWidget& m_window;
    QGraphicsPixmapItem* m_item = nullptr;
    QString m_path;
    QString m_file;  // the front-line file the picture goes with
    QSize m_size;
    Alignment m_alignment;
    int m_opacity = 60;
    int m_request = 0;
};
