#pragma once

#include <array>
#include <utility>
#include <vector>

#include <QMainWindow>

#include "frontline/PointGrid.h"
#include "map/LinesItem.h"

class QGraphicsPixmapItem;
class QGraphicsScene;
class QCheckBox;
class QDoubleSpinBox;
class QComboBox;
class QImage;
class QLabel;
class QSlider;
class QTreeWidget;
class MapView;
class Module1;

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

    // Puts the picture under the lines, fitted to the map area, once it is read (on another
    // thread; pictureShown tells when). A file that cannot be read as a picture gets a message
    // and changes nothing.
    void setPicture(const QString& path);

    // Where the picture lies: its top-left corner in grid units and its scale against the map
    // area (1: it covers the area exactly). Remembered for the front-line file it is used with.
    struct Alignment {
        double x = 0;
        double y = 0;
        double scale = 1;
        bool operator==(const Alignment&) const = default;
    };
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);

    // The front-line file shown now (after a load or a save): its picture and alignment come
    // back as they were last used with it.
    void fileShown(const QString& path);

    // The selected point's row, or -1.
    int selectedRow() const { return m_selected; }

  signals:
    void pictureShown(bool ok);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showPicture(int request, const QString& path, const QImage& image, const QString& error);
    void showCursor(QPointF at);
    QPointF snapped(QPointF at, double pixelsPerUnit) const;
    void chooseLineNear(QPointF at, double pixelsPerUnit);
    bool hasPoint(int row) const;
    int lastPoint() const;
    bool lineCurrent();
    void select(int row);
    // Every finished gesture: its rows written into the grid and stored as Refresh stores them.
    void change(const std::vector<std::pair<int, GridRow>>& rows);
    void insertAt(int row, QPointF at);
    void append(QPointF at);
    void removeSelected();
    void pastePoints(const QString& text);
    void nudgeSelected(int dx, int dy);
    void step(int by);

    // The checks' findings in their panel and on the map; the status bar's mark for edits
    // that Save would not write.
    void showFindings();
    void goToFinding(int line, int row);
    void placePicture();
    void remember() const;

    const Module1& m_module;
    QString m_picturePath;
    QString m_file;  // the front-line file the picture goes with
    Alignment m_alignment;
    QSize m_pictureSize;
    int m_pictureRequest = 0;
    std::array<QDoubleSpinBox*, 3> m_alignmentFields{};
    const PointGrid& m_grid;
    int m_selected = -1;
    double m_drawnAtRatio = 1;  // the device pixel ratio the pens were made for
    bool m_followsScreen = false;
    QGraphicsScene* m_scene = nullptr;
    MapView* m_view = nullptr;
    QGraphicsPixmapItem* m_picture = nullptr;
    QLabel* m_place = nullptr;
    QLabel* m_zoom = nullptr;
    QLabel* m_selectedRow = nullptr;
    QSlider* m_opacity = nullptr;
    QComboBox* m_snapStep = nullptr;
    QCheckBox* m_snapPoints = nullptr;
    QTreeWidget* m_findings = nullptr;
    // What the view's cached backdrop was drawn from.
    std::vector<LinesItem::Line> m_backdropLines;
    const QGraphicsPixmapItem* m_backdropPicture = nullptr;
    double m_backdropRatio = 0;
    bool m_backdropStale = false;
    QLabel* m_unstored = nullptr;
};
