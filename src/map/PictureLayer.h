#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QSize>
#include <QString>
#include <QTransform>

#include "frontline/PicturePlace.h"
#include "frontline/WorldFile.h"
#include "picture/PictureReader.h"
#include "picture/PictureTiles.h"

class PictureTileFile;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QImage;
class QWidget;
class Session;

// The picture under the map's lines, as the scenario's map has it (Session::scenarioMap): read
// on another thread, placed where the map says, else where its world file says (earth.jgw beside
// earth.jpg), else stretched over the map area; shown at the map's opacity. Choosing, moving,
// scaling it and changing its opacity are steps of the one history, recorded through the
// session; a drag is one step when it ends. Nothing is ever written beside the picture but the
// world file that the user asks for (writeWorldFile).
class PictureLayer : public QObject {
    Q_OBJECT
  public:
    using Alignment = PicturePlace::Alignment;

    // Messages go over `window`.
    PictureLayer(Session& session, QGraphicsScene& scene, QWidget& window);
    ~PictureLayer() override;

    QGraphicsPixmapItem* item() const { return m_item; }
    // The picture shown, as it was read, and where its pixels lie in grid units (their corners);
    // a null image while none is shown or it is hidden. A trace reads it as the user sees it.
    QImage shownImage() const;
    QTransform pixelsToGrid() const;
    QString path() const { return m_path; }
    // A picture the user chose: read on another thread (`shown` tells when), then made the
    // scenario's picture as a step of its own. A file that cannot be read as a picture gets a
    // message and changes nothing. The newest request wins.
    void setPicture(const QString& path);
    Alignment alignment() const;
    // One number of the place typed: a step, "Move the picture" or "Scale the picture by
    // 0.975"; the place's other numbers stay exactly what they were.
    void setPart(PicturePlace::Part part, double value);
    // The place as the status bar shows it: each part that differs from what it shows now set.
    void setAlignment(Alignment alignment);
    int opacity() const;  // percent
    // A step; steps of the opacity that follow each other are one.
    void setOpacity(int percent);
    // During a drag: the picture shown moved by grid units, or scaled around a place that stays
    // put; finishDrag records where it ended as one step.
    void moveBy(double dx, double dy);
    void scaleBy(double factor, double aroundX, double aroundY);
    void finishDrag();
    // The drag given up: the picture back where the map has it, nothing recorded.
    void cancelDrag();
    // Shows what the scenario's map says now (after a load, an undo, a step of its own);
    // `afresh` (another scenario) tries again a picture that could not be read before.
    void follow(bool afresh = false);
    // Picture > Write world file: the picture's place written beside it, after a question that
    // names the file; a folder that may not be written into is refused with the reason.
    void writeWorldFile();
    // The most a picture is held at (PictureReader::kLargest): beyond it, its detail comes as
    // tiles. Smaller in tests, so that a picture of a few megapixels needs them.
    static void setHeldAtMost(QSize size) { s_heldAtMost = size; }
    // How the map reads its pictures, on pool threads: the file at a size, and a part of it.
    // A test puts in readers that wait, to show what the windows do meanwhile.
    struct Readers {
        std::function<PictureReader::Picture(const QString&, QSize)> file;
        PictureTiles::PartReader part;
    };
    static Readers ownReaders();
    static void setReaders(Readers readers) { s_readers = std::move(readers); }
    // What the tiles held may take by default ("map/pictureTilesMiB" in the settings).
    static constexpr qint64 kTilesMiB = 256;

  signals:
    void status(const QString& text);
    void shown(bool ok);
    // The picture shown is held at the size it is read at: when it is shown, or, where it was
    // shown first at a fraction of its size, once the rest of its detail came (or could not).
    void complete();
    // It lies or shows otherwise: the map draws its backdrop again.
    void changed();

  private:
    void read(const QString& path, bool chosen);
    // What the reading thread found beside the pixels: whether the picture's detail follows
    // (shown first at a fraction of its size), and whether its parts can be read as tiles.
    struct Read {
        bool detailFollows = false;
        bool scaledParts = false;
    };
    void arrived(int request, const QString& path, bool chosen, QImage image, const QString& error,
                 Read read);
    // The picture, its tiles and its path gone.
    void dropPicture();
    // The detail of a picture decoded whole once, kept as tiles to zoom into (or why not).
    void kept(int request, const QString& path, const std::shared_ptr<const PictureTileFile>& file,
              const QString& error);
    // "<picture> is shown at W × H pixels of its W × H", of the picture shown at a fraction.
    QString shownAt(const QString& path) const;
    // The picture shown given its tiles, read by `reader`.
    void addTiles(PictureTiles::PartReader reader);
    // The picture shown first at a fraction of its size, read at its full size now.
    void detailed(int request, const QString& path, const QImage& image, const QString& error);
    // Where the picture lies when the map gives no place: its world file's, else fitted.
    WorldFile::Place ownPlace() const;
    void place();
    QString stepName(double toScale) const;
    // A place for the picture that every number of can be kept, or a message and false.
    bool holds(const WorldFile::Place& place);

    Session& m_session;
    QGraphicsScene& m_scene;
    QWidget& m_window;
    QGraphicsPixmapItem* m_item = nullptr;
    QString m_path;  // the picture shown, absolute
    QSize m_source;  // its own size; it may have been read scaled down
    QSize m_decoded;
    std::optional<WorldFile::Place> m_worldFile;  // its world file's place, read with it
    WorldFile::Place m_place;                     // where it lies now
    PictureTiles* m_tiles = nullptr;  // the picture's detail beyond what is held, if any
    // The newest picture asked for, shared with the reading threads: a detail no longer wanted
    // is not read.
    std::shared_ptr<std::atomic<int>> m_request = std::make_shared<std::atomic<int>>(0);
    QString m_reading;             // the picture being read for the map, not yet shown
    bool m_readingChosen = false;  // and chosen by the user meanwhile
    QString m_failed;              // the map's picture that could not be read
    bool m_dragging = false;
    double m_dragFromScale = 1;
    static QSize s_heldAtMost;
    static Readers s_readers;
};
