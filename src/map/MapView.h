#pragma once

#include <utility>
#include <vector>

#include <QGraphicsView>
#include <QPixmap>
#include <QTransform>

class MapTool;

// The map's view: the wheel zooms around the cursor, from the whole map area fitting the view to
// 64 times that; the middle button and Space with a drag pan; 0 fits the map area again. What
// nothing of changes while a point is dragged is drawn from a cached background. The mouse and
// keys go to the items first (none of the map's takes them today), then to the one active tool,
// then to the view.
class MapView : public QGraphicsView {
    Q_OBJECT
  public:
    explicit MapView(QGraphicsScene* scene);

    // The zoom against the whole map area fitting the view: 1 to 64.
    double zoom() const { return m_zoom; }
    void fitMapArea();
    // Zoomed to show `area` (grid units) whole in the middle, with room around it, as far in
    // as the zoom goes and never further out than the whole map area.
    void showArea(const QRectF& area);
    // How many pixels a grid unit takes now.
    double pixelsPerUnit() const { return transform().m11(); }
    // The snap's step: a faint grid at that spacing over the map area, drawn once its lines lie
    // at least 8 pixels apart.
    void setGridStep(int step);
    void setGridShown(bool shown);
    // A step of the wheel in or out, around the middle of the view.
    void zoomIn();
    void zoomOut();

    // The active tool: the one that takes the mouse and keys. The one it leaves is deactivated
    // (its gesture under way cancelled), the new one activated, and its cursor shown.
    void setTool(MapTool* tool);
    MapTool* tool() const { return m_tool; }
    // A tool that an Alt and a drag borrow in any tool, for that drag (the picture's).
    void lendAltDragsTo(MapTool* tool) { m_altTool = tool; }

    // The items that nothing of changes while a point is dragged, in the order they are drawn:
    // kept out of the scene's drawing and drawn into the view's cached background instead, so
    // that a repaint during a drag blits them as one picture. `changed` says whether they draw
    // differently from the last ones.
    void setBackdrop(std::vector<QGraphicsItem*> items, bool changed);
    // While a drag moves `moving`, every other item shown is drawn into the cached background
    // too, once, so that each step repaints only what moves; released, they are drawn as items
    // again. The scene keeps its items while a drag holds them (it waits for the drag's end).
    void holdStill(const std::vector<QGraphicsItem*>& moving);
    void releaseStill();

    // What the tool has to say now, for the status bar.
    void say(const QString& text) { emit toolSays(text); }
    // A gesture refused, and why: said in the status bar and to a screen reader, without a
    // box to dismiss.
    void refuse(const QString& why) { emit refused(why); }

  signals:
    void cursorMoved(QPointF sceneAt);
    void toolSays(const QString& text);
    void refused(const QString& why);
    void zoomChanged(double zoom);
    void toolChanged(MapTool* tool);

  protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void scrollContentsBy(int dx, int dy) override;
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
    void leaveTheFit();
    void settleScrollBars();
    // The tool that the mouse goes to now: a borrowed one for the drag under way, else the
    // active one.
    MapTool* mouseTool() const { return m_borrowed ? m_borrowed : m_tool; }

    double m_zoom = 1;
    bool m_fitted = true;  // follows the window's size until the user zooms
    bool m_settling = false;
    bool m_spaceHeld = false;
    bool m_spaceDragged = false;  // Space served to pan, not as a key of its own
    QPoint m_panFrom;
    bool m_panning = false;
    MapTool* m_tool = nullptr;
    MapTool* m_altTool = nullptr;
    MapTool* m_borrowed = nullptr;
    int m_gridStep = 1;
    bool m_gridShown = true;
    QPointF m_anchor;  // where the wheel's last step kept the map under the cursor
    QPoint m_anchorAt;
    std::vector<QGraphicsItem*> m_backdrop;
    // Held in the background during a drag, with the opacity each is drawn at there.
    std::vector<std::pair<QGraphicsItem*, double>> m_still;
    // The backdrop as last drawn, and where: a drag's start and end draw the cached background
    // again around the still items, and scaling the picture again for them cost most of it.
    QPixmap m_backdropDrawn;
    QTransform m_backdropAt;
    bool m_backdropStale = true;
};
