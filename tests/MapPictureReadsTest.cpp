// The map's picture while it is still being read: the windows go on answering, and what cannot
// be read of it leaves what is shown and says why.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QAction>
#include <QScrollBar>
#include <QSlider>

#include "MapTestSupport.h"
#include "TestPictures.h"
#include "map/ElidedLabel.h"
#include "map/PictureLayer.h"
#include "picture/PictureReader.h"
#include "picture/PictureTiles.h"

namespace {

// The map's reads of its picture held until the test lets them go, as a slow disk or a long
// decode holds them: the reads of the whole picture that `file` picks by the size asked for,
// and, where `parts`, every read of a part, each kind let go on its own. A read held for longer
// than any test waits gives up and goes on, and says so, so that a window that waited for it
// fails instead of hanging.
class HeldReads {
  public:
    enum Kind { File, Part };
    HeldReads(std::function<bool(QSize)> file, bool parts) {
        const PictureLayer::Readers own = PictureLayer::ownReaders();
        PictureLayer::setReaders(
            {.file =
                 [gates = m_gates, file = std::move(file), own](const QString& path,
                                                                QSize largest) {
                     if (file(largest)) {
                         gates->at(File).hold();
                     }
                     return own.file(path, largest);
                 },
             .part =
                 [gates = m_gates, parts, own](const QString& path, QRect clip, QSize size) {
                     if (parts) {
                         gates->at(Part).hold();
                     }
                     return own.part(path, clip, size);
                 }});
    }
    ~HeldReads() {
        letGo(File);
        letGo(Part);
        PictureLayer::setReaders(PictureLayer::ownReaders());
    }
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    int waiting(Kind kind) const {
        const Gate& gate = m_gates->at(kind);
        const std::lock_guard lock(gate.mutex);
        return gate.waiting;
    }
    bool gaveUp() const {
        return std::any_of(m_gates->begin(), m_gates->end(), [](Gate& gate) {
            const std::lock_guard lock(gate.mutex);
            return gate.gaveUp;
        });
    }
    void letGo(Kind kind) {
        Gate& gate = m_gates->at(kind);
        const std::lock_guard lock(gate.mutex);
        gate.open = true;
        gate.opened.notify_all();
    }

  private:
    struct Gate {
        void hold() {
            std::unique_lock lock(mutex);
            ++waiting;
            if (!opened.wait_for(lock, std::chrono::seconds(20), [this] { return open; })) {
                gaveUp = true;
            }
            --waiting;
        }
        mutable std::mutex mutex;
        std::condition_variable opened;
        int waiting = 0;
        bool open = false;
        bool gaveUp = false;
    };
    std::shared_ptr<std::array<Gate, 2>> m_gates = std::make_shared<std::array<Gate, 2>>();
};

QString statusText(MapWindow* map) {
    return control<ElidedLabel>(map, "mapPlace")->fullText();
}

void zoomTo(MapWindow* map, double zoom) {
    auto* view = map->findChild<MapView*>("mapView");
    while (view->zoom() < zoom) {
        control<QAction>(map, "zoomIn")->trigger();
    }
}

}  // namespace

TEST_F(MapEditing, TheMapAnswersWhileItsPictureAndThePicturesTilesAreStillBeingRead) {
    const HeldAtMost held({1024, 512});
    write("slow.jpg", halvesJpeg({4096, 2048}));
    const auto nudged = [this] {
        const std::vector<FrontPoint> before = stored();
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(before[0].x, before[0].y));
        key(Qt::Key_Right);
        return stored() != before;
    };
    HeldReads reads([](QSize) { return true; }, true);
    QSignalSpy shown(map(), &MapWindow::pictureShown);
    map()->setPicture(path("slow.jpg"));
    ASSERT_TRUE(waitUntil([&] { return reads.waiting(HeldReads::File) == 1; }));
    // The picture is being read, and the map goes on: it says so, edits, zooms and draws.
    EXPECT_EQ(statusText(map()), "reading slow.jpg ...");
    EXPECT_TRUE(nudged());
    const double zoom = view()->zoom();
    control<QAction>(map(), "zoomIn")->trigger();
    EXPECT_GT(view()->zoom(), zoom);
    EXPECT_FALSE(view()->viewport()->grab().isNull());
    EXPECT_TRUE(shown.isEmpty());
    reads.letGo(HeldReads::File);
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.first().first().toBool());
    EXPECT_EQ(heldPicture(view()), QSize(1024, 512));
    PictureTiles* tiles = map()->findChild<PictureTiles*>();
    ASSERT_NE(tiles, nullptr);

    zoomTo(map(), 16);
    view()->centerOn(40, 20);
    view()->viewport()->grab();
    ASSERT_TRUE(waitUntil([&] { return reads.waiting(HeldReads::Part) > 0; }));
    // Its tiles are being read: the map pans, edits and draws the picture it holds.
    EXPECT_TRUE(tiles->reading());
    const int scrolled = view()->horizontalScrollBar()->value();
    view()->centerOn(200, 100);
    EXPECT_NE(view()->horizontalScrollBar()->value(), scrolled);
    EXPECT_TRUE(nudged());
    EXPECT_FALSE(view()->viewport()->grab().isNull());
    EXPECT_EQ(tiles->heldBytes(), 0);
    reads.letGo(HeldReads::Part);
    ASSERT_TRUE(waitUntil([&] {
        view()->viewport()->grab();
        return !tiles->reading();
    }));
    EXPECT_GT(tiles->heldBytes(), 0);
    EXPECT_FALSE(reads.gaveUp());
}

TEST_F(Map, WhatCannotBeReadOfAPictureLeavesWhatIsShownAndSaysWhy) {
    // Shown first at a quarter of its size, then held at half.
    const HeldAtMost held({4096, 2048});
    const QByteArray picture = halvesJpeg({8192, 4096});
    write("large.jpg", picture);
    ASSERT_NO_FATAL_FAILURE(openMap());
    control<QAction>(map(), "showGrid")->setChecked(false);
    QSignalSpy complete(map(), &MapWindow::pictureComplete);
    const QString quoted = QStringLiteral("\"%1\"").arg(path("large.jpg"));
    {
        // Another program writes the file anew while its detail is still to be read: what it
        // finds there is cut short.
        HeldReads reads([](QSize largest) { return largest != PictureReader::kFirst; }, false);
        ASSERT_TRUE(showPicture(path("large.jpg")));
        ASSERT_TRUE(waitUntil([&] { return reads.waiting(HeldReads::File) == 1; }));
        EXPECT_EQ(heldPicture(view()), QSize(2048, 1024));
        control<QSlider>(map(), "mapOpacity")->setValue(100);
        write("large.jpg", picture.left(300));
        reads.letGo(HeldReads::File);
        ASSERT_TRUE(waitUntil([&] { return !complete.isEmpty(); }));
    }
    EXPECT_EQ(heldPicture(view()), QSize(2048, 1024));
    EXPECT_TRUE(statusText(map()).startsWith(
        quoted +
        " is shown at 2048 × 1024 pixels of its 8192 × 4096: the rest of its detail "
        "could not be read: "))
        << statusText(map()).toStdString();
    // Its parts are not read either: they would fail alike at each move of the view.
    EXPECT_EQ(map()->findChild<PictureTiles*>(), nullptr);
    zoomTo(map(), 16);
    view()->centerOn(40, 20);
    const QImage shown = view()->viewport()->grab().toImage();
    EXPECT_TRUE(isDark(shown.pixel(shown.rect().center()))) << "the picture's dark half";

    // Read whole, then written over before its tiles are read.
    control<QAction>(map(), "fitMap")->trigger();
    write("large.jpg", picture);
    complete.clear();
    ASSERT_TRUE(showPicture(path("large.jpg")));
    ASSERT_TRUE(waitUntil([&] { return !complete.isEmpty(); }));
    PictureTiles* tiles = map()->findChild<PictureTiles*>();
    ASSERT_NE(tiles, nullptr);
    write("large.jpg", picture.left(300));
    zoomTo(map(), 16);
    view()->centerOn(40, 20);
    view()->viewport()->grab();
    ASSERT_TRUE(waitUntil([&] { return !tiles->reading(); }));
    EXPECT_TRUE(statusText(map()).startsWith("A part of " + quoted + " could not be read: "))
        << statusText(map()).toStdString();
    EXPECT_EQ(tiles->heldBytes(), 0);
    // The held picture still shows there, and the tiles that failed are not asked for again
    // when the view moves over them.
    view()->centerOn(41, 21);
    const QImage still = view()->viewport()->grab().toImage();
    EXPECT_TRUE(isDark(still.pixel(still.rect().center())));
    EXPECT_FALSE(tiles->reading());
}
