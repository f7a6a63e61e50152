#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include <QGraphicsScene>

#include "frontline/FrontLineTable.h"
#include "frontline/PointGrid.h"
#include "map/HaloText.h"
#include "map/LinesItem.h"
#include "map/MapItems.h"
#include "map/MarksItem.h"
#include "map/ReferenceLayer.h"
#include "session/Session.h"

// The map's scene: the map area, every line of the table, the current line as the grid holds
// it with a handle for each point, and rings where the findings are. Built from the session once,
// then kept up to date by the session's announcements: each redraws only what it changed (the
// other lines, the current line's items, the rings). The picture lies in the scene too, placed by
// its own layer; the scene only keeps it.
class MapScene : public QGraphicsScene {
    Q_OBJECT
  public:
    explicit MapScene(QObject* parent);

    // Every item but the picture anew, from the work as it is, for a screen of pixel ratio
    // `ratio` (a cosmetic pen's width is in device pixels).
    void rebuild(const Session& session, double ratio, QGraphicsItem* picture);
    // Only the items that the change announced touches, made again from the work as it is now:
    // the same scene, item for item, as a rebuild would make.
    void update(const Session& session, const Session::Event& event, QGraphicsItem* picture);

    // What nothing of changes while a point is dragged, in the order drawn (the picture, the map
    // area, the other lines): the view draws it as its cached background. Whether it draws
    // otherwise than after the rebuild before.
    const std::vector<QGraphicsItem*>& backdrop() const { return m_backdrop; }
    bool backdropChanged() const { return m_backdropChanged; }
    // The picture came, moved or shows otherwise: only the backdrop changes; the lines' items
    // stay as they are, and as their caches hold them.
    void pictureChanged(QGraphicsItem* picture);
    // Other scenarios' lines under these, each in its colour with its short name: part of the
    // backdrop, never hit.
    void setReferences(const std::vector<ReferenceLayer::Shown>& references,
                       QGraphicsItem* picture);

    // The view zoomed, or moved the map by a part of a pixel: its zoom in pixels a grid unit,
    // for which the points' numbers are placed clear of each other and of the handles.
    void viewChanged(double pixelsPerUnit);

  signals:
    void rebuilt();

  private:
    // What the other lines draw: their segments and where their labels go.
    struct Others {
        std::vector<LinesItem::Line> lines;
        std::vector<std::pair<int, QPointF>> labels;
        bool operator==(const Others&) const = default;
    };
    Others othersOf(const Session& session) const;
    bool otherLinesDrawOtherwise(const Session& session) const;
    // The groups of items, each made again as a whole.
    void makeOthers(const Session& session);
    void makeCurrent(const Session& session);
    void makeMarks(const Session& session);
    void drop(std::vector<QGraphicsItem*>& items);
    // Items made for the scene: added, and their drawing cached for the zoom (a drag repaints
    // the view often, and text costs the most to draw).
    void add(QGraphicsItem* item, std::vector<QGraphicsItem*>& group);
    LineLabel* makeLabel(int line, bool current, QPointF first);
    void addLabel(int line, QPointF first, std::vector<QGraphicsItem*>& group);
    // An item kept from before put where it now is.
    static void place(QGraphicsItem* item, QPointF at);
    static void afresh(QGraphicsItem* item, const std::function<void()>& change);
    template <typename Item>
    void dropItem(Item*& item);
    void dropCurrent();
    // The current line's row numbers, kept from one change to the next.
    void numberRow(int row, QPointF at);
    void dropNumber(int row);
    void dropNumbers();
    void placeNumbers();
    void fillBackdrop(QGraphicsItem* picture);
    void makeReferences();
    void finish(QGraphicsItem* picture);
    void fitRoom(const std::vector<QPointF>& current);

    double m_ratio = 1;
    double m_pixelsPerUnit = 1;
    std::vector<QGraphicsItem*> m_backdrop;
    QGraphicsRectItem* m_area = nullptr;
    QGraphicsItem* m_lines = nullptr;
    std::vector<QGraphicsItem*> m_others;  // the other lines and their labels
    // The current line's items, kept from one change to the next.
    std::vector<SegmentItem*> m_segments;
    std::array<PointHandle*, PointGrid::kRows> m_handles{};  // by row; none where no point
    LineLabel* m_label = nullptr;
    std::vector<QPointF> m_storedCurrent;  // where the current line's stored points lie
    DirectionItem* m_arrow = nullptr;
    std::array<HaloText*, PointGrid::kRows> m_rowNumbers{};  // by row; none where no point
    MarksItem* m_tableMarks = nullptr;   // the findings' rings where the table puts them
    std::vector<MarksItem*> m_rowMarks;  // and at the current line's rows, one each
    Others m_othersDrawn;
    std::vector<ReferenceLayer::Shown> m_references;
    std::vector<QGraphicsItem*> m_referenceItems;  // their lines and names
    FrontLineTable m_othersTable;                  // the points they were drawn from
    qint16 m_othersLine = -1;                      // the current line then
    const QGraphicsItem* m_backdropPicture = nullptr;
    double m_backdropRatio = 0;
    bool m_backdropChanged = true;
};
