#pragma once

#include <QGraphicsView>

// The map's view: the wheel zooms around the cursor, from the whole map area fitting the view to
// 64 times that; the middle button and Space with a drag pan; 0 fits the map area again.
class MapView : public QGraphicsView {
    Q_OBJECT
  public:
    explicit MapView(QGraphicsScene* scene);

    // The zoom against the whole map area fitting the view: 1 to 64.
    double zoom() const { return m_zoom; }
    void fitMapArea();

  signals:
    void cursorMoved(QPointF sceneAt);
    void zoomChanged(double zoom);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void zoomBy(double factor, QPoint around);

    double m_zoom = 1;
    bool m_fitted = true;  // follows the window's size until the user zooms
    bool m_spaceHeld = false;
    QPoint m_panFrom;
    bool m_panning = false;
};
