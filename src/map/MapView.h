#pragma once

#include <functional>
#include <vector>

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
    // A point is being dragged: its item must stay until the drag ends.
    bool dragging() const { return m_dragged != nullptr; }

    // The items that nothing of changes while a point is dragged (the picture, the map area,
    // the other lines), in the order they are drawn: kept out of the scene's drawing and drawn
    // into the view's cached background instead, so that a repaint during a drag blits them as
    // one picture. `changed` says whether they draw differently from the last ones.
    void setBackdrop(std::vector<QGraphicsItem*> items, bool changed);

    // Where a dragged point lands for a place under the mouse, given how many pixels a grid
    // unit takes: whole units by default; the map window adds its snapping.
    using Snap = std::function<QPointF(QPointF at, double pixelsPerUnit)>;
    void setSnap(Snap snap) { m_snap = std::move(snap); }

    // What the items of the scene stand for, in their data: the kind under kKind, then a row
    // (a point, or the later end of a segment of the current line) or a line number.
    enum Data { kKind = 1, kRow = 0, kLine = 2, kStored = 3 };
    enum Kind {
        kPoint = 1,
        kSegment = 2,
        kOtherLine = 3,
        kDirection = 4,
        kOtherLines = 5,
        kFinding = 6
    };

  signals:
    void cursorMoved(QPointF sceneAt);
    void zoomChanged(double zoom);
    // The mouse's gestures, in whole grid units where they name a place.
    void pointClicked(int row);  // pressed and released without a move
    void pointDragged(int row, QPointF to);
    void segmentDoubleClicked(int row, QPointF at);
    void otherLineClicked(int line);
    // A left press that met no point and no label: where, and how many pixels a unit takes.
    void pressedAt(QPointF at, double pixelsPerUnit);
    void appendAsked(QPointF at);
    // The keys of the current line's points.
    void deleteAsked();
    void nudgeAsked(int dx, int dy);
    void stepAsked(int by);
    void visibleToggleAsked();
    // Alt and a drag move the picture, by this much in grid units; Alt, Shift and a drag scale
    // it by a factor around the place where the drag began (rightwards grows it).
    void pictureDragged(QPointF by);
    void pictureScaled(double factor, QPointF around);

  protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void zoomBy(double factor, QPoint around);
    QPointF landing(QPointF at) const;

    double m_zoom = 1;
    bool m_fitted = true;  // follows the window's size until the user zooms
    bool m_spaceHeld = false;
    bool m_spaceDragged = false;  // Space served to pan, not to toggle
    QPoint m_panFrom;
    bool m_panning = false;
    QGraphicsItem* m_dragged = nullptr;  // a handle of the current line being moved
    QPointF m_dragStart;
    Snap m_snap;
    bool m_movingPicture = false;
    bool m_scalingPicture = false;
    QPointF m_pictureFrom;
    QPoint m_scaleFrom;
    std::vector<QGraphicsItem*> m_backdrop;
};
