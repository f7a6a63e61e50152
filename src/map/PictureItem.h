#pragma once

#include <QGraphicsPixmapItem>
#include <QPointer>

#include "picture/PictureTiles.h"

// The map's picture as it is held, and over it, where the zoom asks for more than it holds, the
// picture's own detail from its tiles: those in view are drawn as they come, the others asked
// for, the held picture showing until they are there.
class PictureItem : public QGraphicsPixmapItem {
  public:
    using QGraphicsPixmapItem::QGraphicsPixmapItem;
    // The tiles of the picture whose pixels the held one shows fewer of; none: the held alone.
    void setTiles(PictureTiles* tiles) { m_tiles = tiles; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    QPointer<PictureTiles> m_tiles;
};
