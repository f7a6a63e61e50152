#pragma once

#include <QMainWindow>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QLabel;
class MapView;
class Module1;
class PointGrid;

// The map window: every line of the table over the map area (X 0 to 640, Y 0 to 320 grid units,
// as the preview draws them), the current line as the grid holds it, over a picture of the map
// when one is chosen. A window of its own beside the four of the program's first design, which
// it leaves as they are.
class MapWindow : public QMainWindow {
    Q_OBJECT
  public:
    MapWindow(const Module1& module, const PointGrid& grid);

    // Draws the table and the grid again, as they are now.
    void refresh();

    // Puts the picture under the lines, fitted to the map area. A file that cannot be read as a
    // picture gets a message and changes nothing; false then.
    bool setPicture(const QString& path);

  private:
    void showCursor(QPointF at);

    const Module1& m_module;
    const PointGrid& m_grid;
    QGraphicsScene* m_scene = nullptr;
    MapView* m_view = nullptr;
    QGraphicsPixmapItem* m_picture = nullptr;
    QLabel* m_place = nullptr;
    QLabel* m_zoom = nullptr;
};
