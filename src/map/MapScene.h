#pragma once

#include <vector>

#include <QGraphicsScene>

#include "map/LinesItem.h"

class Session;

// The map's scene: the map area, every line of the table, the current line as the grid holds
// it with a handle for each point, and rings where the findings are, built again from the
// session whenever it announces a change. The picture lies in the scene too, placed by its own
// layer; the scene only keeps it.
class MapScene : public QGraphicsScene {
    Q_OBJECT
  public:
    explicit MapScene(QObject* parent);

    // Every item but the picture anew, from the work as it is, for a screen of pixel ratio
    // `ratio` (a cosmetic pen's width is in device pixels).
    void rebuild(const Session& session, double ratio, QGraphicsItem* picture);

    // What nothing of changes while a point is dragged, in the order drawn (the picture, the map
    // area, the other lines): the view draws it as its cached background. Whether it draws
    // otherwise than after the rebuild before.
    const std::vector<QGraphicsItem*>& backdrop() const { return m_backdrop; }
    bool backdropChanged() const { return m_backdropChanged; }
    // The picture came, moved or shows otherwise: only the backdrop changes; the lines' items
    // stay as they are, and as their caches hold them.
    void pictureChanged(QGraphicsItem* picture);

  signals:
    void rebuilt();

  private:
    void addCurrentLine(const Session& session, double ratio);
    void fillBackdrop(QGraphicsItem* picture);

    std::vector<QGraphicsItem*> m_backdrop;
    QGraphicsRectItem* m_area = nullptr;
    QGraphicsItem* m_lines = nullptr;
    std::vector<LinesItem::Line> m_backdropLines;
    const QGraphicsItem* m_backdropPicture = nullptr;
    double m_backdropRatio = 0;
    bool m_backdropChanged = true;
};
