// Every figure is ours against a floor: the least code that does the same unavoidable work.
// The two run in alternating rounds in one process (11 or more), and a figure is the median of
// the per-round ratios, with the smallest and largest, so that drift of the machine lands in
// the spread and not in the ratio. Goals are judged on the median.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "LargeJpeg.h"
#include "TestWorkbench.h"
#include "TracePictures.h"
#include "dialogs/DirList.h"
#include "dialogs/FileDialog.h"
#include "editor/Form1.h"
#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LineSimplify.h"
#include "frontline/Module1.h"
#include "frontline/PicturePlace.h"
#include "frontline/PreviewPlan.h"
#include "frontline/TableCheck.h"
#include "frontline/TableLine.h"
#include "frontline/TracedLine.h"
#include "map/FindingsPanel.h"
#include "map/MapScene.h"
#include "map/MapView.h"
#include "map/MapWindow.h"
#include "map/PictureLayer.h"
#include "picture/PictureReader.h"
#include "picture/PictureThreads.h"
#include "picture/PictureTiles.h"
#include "picture/PictureTrace.h"
#include "preview/Form2.h"
#include "preview/PreviewDrawing.h"
#include "session/Session.h"
#include "ui/EditorActions.h"

namespace {

bool g_quick = false;  // --quick: smaller scales, for a run of under a minute

// ---- measuring

struct Figure {
    std::string what;
    std::string floor;
    double goal = 0;    // 0: reported only
    double goalUs = 0;  // where set, the goal is this time at most, and the ratio is reported
    double oursUs = 0, floorUs = 0;  // or KiB, where unit says so
    double ratio = 0, lowest = 0, highest = 0;
    const char* unit = "µs";
};
std::vector<Figure> g_figures;

// What a figure's work spends on what it does not measure, taken off its time: waiting after a
// step for what that step left running, so that the next step does not share the cores with it.
double g_untimedUs = 0;

void untimed(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    g_untimedUs +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double microsecondsOf(const std::function<void()>& work, int times) {
    g_untimedUs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) {
        work();
    }
    return (std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count() -
            g_untimedUs) /
           times;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A figure from its rounds: the medians, the spread of the ratios; printed and kept.
void record(Figure figure, const std::vector<double>& ours, const std::vector<double>& floors,
            const std::vector<double>& ratios) {
    figure.oursUs = median(ours);
    figure.floorUs = median(floors);
    figure.ratio = median(ratios);
    figure.lowest = *std::min_element(ratios.begin(), ratios.end());
    figure.highest = *std::max_element(ratios.begin(), ratios.end());
    std::printf("%-60s %9.1f %s / %9.1f %s = %5.2f (%.2f-%.2f)\n", figure.what.c_str(),
                figure.oursUs, figure.unit, figure.floorUs, figure.unit, figure.ratio,
                figure.lowest, figure.highest);
    std::fflush(stdout);
    g_figures.push_back(std::move(figure));
}

// Ours and the floor, `times` calls each per round, alternating which goes first.
void paired(Figure figure, int times, const std::function<void()>& ours,
            const std::function<void()>& floor) {
    const int rounds = 11;
    ours();  // once each before measuring: caches, first-use allocations
    floor();
    std::vector<double> ratios, oursUs, floorUs;
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0;
        if (round % 2 == 0) {
            a = microsecondsOf(ours, times);
            b = microsecondsOf(floor, times);
        } else {
            b = microsecondsOf(floor, times);
            a = microsecondsOf(ours, times);
        }
        oursUs.push_back(a);
        floorUs.push_back(b);
        ratios.push_back(a / b);
    }
    record(std::move(figure), oursUs, floorUs, ratios);
}

// A group of figures, run once as one Google Benchmark entry (so that --benchmark_filter picks
// groups); the figures themselves come from paired().
#define FIGURES(name)                                              \
    void name##Figures();                                          \
    void name(benchmark::State& state) {                           \
        for (auto _ : state) {                                     \
            name##Figures();                                       \
        }                                                          \
    }                                                              \
    BENCHMARK(name)->Iterations(1)->Unit(benchmark::kMillisecond); \
    void name##Figures()

// ---- data

FrontLineTable fullTable() {
    FrontLineTable table;
    for (int line = 0; line < FrontLineFormat::kLines; ++line) {
        for (int slot = 0; slot < 29; ++slot) {
            table.at(line, slot) = {static_cast<qint16>(10 + slot * 20 + line),
                                    static_cast<qint16>(10 + (slot * 37 + line * 11) % 300),
                                    static_cast<qint16>((slot + line) % 2)};
        }
    }
    return table;
}

const QByteArray& sampleArea() {
    static const QByteArray area = *FrontLineFormat::encode(fullTable());
    return area;
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString scratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = scratch().filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// ---- 1. loading

FIGURES(Load) {
    const QString path = scratchFile(QStringLiteral("load.dat"), sampleArea());
    const QByteArray native = QFile::encodeName(path);
    Module1& module = Windows::session().module();
    const auto ours = [&] {
        const Result<FrontLineTable> r = FrontLineFile::load(path);
        FrontLineFormat::replaceFileLines(module.table, *r);
        benchmark::ClobberMemory();
    };
    // The floor: the three system calls that any load makes, and then the decoding.
    const auto read = [&](bool decode) {
        char buffer[FrontLineFormat::kAreaBytes];
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        benchmark::DoNotOptimize(got);
        if (decode) {
            module.table = *FrontLineFormat::decode(QByteArrayView(buffer, sizeof buffer));
        }
        benchmark::ClobberMemory();
    };
    paired({"load a file (open, read, decode, replace the table)", "open + read + close", 0}, 200,
           ours, [&] { read(false); });
    paired({"load a file", "open + read + close + decode", 1.3}, 200, ours, [&] { read(true); });
}

// ---- 2. saving, both paths, against the physical limit in plain POSIX

void syncFolder(const QByteArray& folder) {
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
}

// The least a save by rename does, in plain POSIX: the new bytes in a temporary file, synced,
// renamed over the target, and the folder synced.
void posixSaveByRename(const QByteArray& temporary, const QByteArray& target,
                       const QByteArray& folder) {
    const int fd = ::open(temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, sampleArea().constData(), FrontLineFormat::kAreaBytes));
    ::fdatasync(fd);
    ::close(fd);
    ::rename(temporary.constData(), target.constData());
    syncFolder(folder);
}

FIGURES(SaveByRename) {
    const FrontLineTable table = fullTable();
    const QString path = scratchFile(QStringLiteral("saved.dat"), sampleArea());
    const QByteArray folder = QFile::encodeName(scratch().path());
    const QByteArray target = QFile::encodeName(scratchFile(QStringLiteral("raw.dat"), {}));
    const QByteArray temporary = target + ".tmp";
    const auto floor = [&] { posixSaveByRename(temporary, target, folder); };
    paired(
        {"save by rename (a plain file)", "open + write + fdatasync + rename + fsync dir", 1.1},
        g_quick ? 5 : 20, [&] { benchmark::DoNotOptimize(bool(FrontLineFile::save(table, path))); },
        floor);
}

FIGURES(SaveInPlace) {
    const FrontLineTable table = fullTable();
    const QString path = scratchFile(QStringLiteral("linked.dat"), sampleArea());
    QFile::link(path, scratch().filePath(QStringLiteral("second-link.dat")));
    ::link(QFile::encodeName(path).constData(),
           QFile::encodeName(scratch().filePath(QStringLiteral("hard-link.dat"))).constData());
    const QByteArray target =
        QFile::encodeName(scratchFile(QStringLiteral("raw-inplace.dat"), sampleArea()));
    const auto floor = [&] {
        const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(
            ::pwrite(fd, sampleArea().constData(), FrontLineFormat::kAreaBytes, 0));
        ::fdatasync(fd);
        ::close(fd);
    };
    const auto ours = [&] { benchmark::DoNotOptimize(bool(FrontLineFile::save(table, path))); };
    // The bare write, shown for the scale of the rest; no save that keeps the file safe gets
    // near it.
    paired({"save in place (a hard-linked file)", "open + pwrite + fdatasync", 0}, g_quick ? 5 : 20,
           ours, floor);
    // What a save that stays safe beside other programs cannot leave out, in plain POSIX and in
    // the same order: the folder opened once and the file relative to it, the lock that other
    // saves wait for, the name looked up again under it, what the file is (statx), the bytes
    // that the write covers kept so that a failed write can be undone, the write and its sync.
    const QByteArray folder = QFile::encodeName(scratch().path());
    const QByteArray name = QFileInfo(QFile::decodeName(target)).fileName().toLocal8Bit();
    const auto unavoidable = [&] {
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int fd = ::openat(dir, name.constData(),
                                O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
        benchmark::DoNotOptimize(::flock(fd, LOCK_EX | LOCK_NB));
        struct stat byFd {};
        struct stat byName {};
        ::fstat(fd, &byFd);
        ::fstatat(dir, name.constData(), &byName, AT_SYMLINK_NOFOLLOW);
        struct statx about {};
        ::statx(
            fd, "", AT_EMPTY_PATH,
            STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID | STATX_INO | STATX_SIZE,
            &about);
        char old[FrontLineFormat::kAreaBytes];
        benchmark::DoNotOptimize(::pread(fd, old, sizeof old, 0));
        benchmark::DoNotOptimize(
            ::pwrite(fd, sampleArea().constData(), FrontLineFormat::kAreaBytes, 0));
        ::fdatasync(fd);
        ::close(fd);
        ::close(dir);
    };
    paired({"save in place (a hard-linked file)",
            "open of the folder + openat + flock + fstat + fstatat + statx + pread of the old "
            "bytes + pwrite + fdatasync",
            1.1},
           g_quick ? 5 : 20, ours, unavoidable);
}

// A save beside 100,000 other files costs what it costs in an empty folder: a later save finds
// the file's own leftover by its one name, without reading the folder.
FIGURES(SaveInAFullFolder) {
    const FrontLineTable table = fullTable();
    QDir(scratch().path()).mkdir(QStringLiteral("empty"));
    QDir(scratch().path()).mkdir(QStringLiteral("full"));
    const QString alone = scratch().filePath(QStringLiteral("empty/f.dat"));
    const QString crowded = scratch().filePath(QStringLiteral("full/f.dat"));
    const QByteArray full = QFile::encodeName(scratch().filePath(QStringLiteral("full/")));
    const int others = g_quick ? 20000 : 100000;
    for (int i = 0; i < others; ++i) {
        // Names that look like ours to a sweep that goes by the prefix.
        const QByteArray name = full + ".korvane-save-" + QByteArray::number(i);
        ::close(::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    scratchFile(QStringLiteral("empty/f.dat"), sampleArea());
    scratchFile(QStringLiteral("full/f.dat"), sampleArea());
    const QByteArray raw = full + "raw.dat";
    const QByteArray temporary = raw + ".tmp";
    ::close(::open(raw.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    ::sync();  // the writeback of all those new files would otherwise fall into the rounds
    const auto ours = [&] { benchmark::DoNotOptimize(bool(FrontLineFile::save(table, crowded))); };
    // Shown for scale, not judged: the file system's own work on a folder of 100,000 names
    // (its index, its journal) is in it, which no save can leave out.
    paired({"save by rename beside 100,000 other files", "the same save in an empty folder", 0},
           g_quick ? 5 : 20, ours,
           [&] { benchmark::DoNotOptimize(bool(FrontLineFile::save(table, alone))); });
    // The same save in plain POSIX in that folder: a save that read the folder would be
    // milliseconds above it.
    const QByteArray folder = full.chopped(1);
    paired({"save by rename beside 100,000 other files",
            "open + write + fdatasync + rename + fsync dir in the same folder", 1.2},
           g_quick ? 5 : 20, ours, [&] { posixSaveByRename(temporary, raw, folder); });
}

// ---- 3. a line switch as the user sees it: both windows repainted

// The editor's 29 rows of fields, set as any window filling its own fields sets them: with
// their signals blocked, so that no slot of ours runs.
class EditorFields {
  public:
    explicit EditorFields(Form1& form) {
        for (int i = 0; i < PointGrid::kRows; ++i) {
            m_xs << form.findChild<QLineEdit*>(QStringLiteral("x(%1)").arg(i));
            m_ys << form.findChild<QLineEdit*>(QStringLiteral("y(%1)").arg(i));
            m_boxes << form.findChild<QCheckBox*>(QStringLiteral("paint(%1)").arg(i));
        }
    }
    void show(const std::vector<GridRow>& rows) const {
        for (int i = 0; i < PointGrid::kRows; ++i) {
            const QSignalBlocker x(m_xs[i]), y(m_ys[i]), box(m_boxes[i]);
            m_xs[i]->setText(rows[std::size_t(i)].x);
            m_ys[i]->setText(rows[std::size_t(i)].y);
            m_boxes[i]->setChecked(rows[std::size_t(i)].visible);
        }
    }

  private:
    QList<QLineEdit*> m_xs, m_ys;
    QList<QCheckBox*> m_boxes;
};

// A line's segments drawn in the preview as it draws them, over its grey box.
void drawPlainly(Form2& preview, const std::vector<PreviewPlan::Segment>& segments) {
    preview.fillBox(QPoint(1, 1), QPoint(427, 214), QColor(192, 192, 192));
    for (const PreviewPlan::Segment& s : segments) {
        preview.drawLine(QPoint(s.x1 / 15, s.y1 / 15), QPoint(s.x2 / 15, s.y2 / 15),
                         QColor(128, 128, 0));
    }
}

FIGURES(LineSwitch) {
    Windows::reset();
    Windows::session().module().table = fullTable();
    Form1& form = Windows::Form1();
    form.show();
    Form2& preview = Windows::Form2();
    preview.show();
    QApplication::processEvents();

    auto* selector = form.findChild<QComboBox*>(QStringLiteral("Combo1"));
    // What the switch shows for lines 1 and 2, worked out before, for the floor to set.
    std::vector<GridRow> rows[2];
    std::vector<PreviewPlan::Segment> segments[2];
    for (int which = 0; which < 2; ++which) {
        selector->setCurrentIndex(which);
        form.cb_refresh_click();
        for (int i = 0; i < PointGrid::kRows; ++i) {
            rows[which].push_back(form.row(i));
        }
        segments[which] = PreviewPlan::segments(Windows::session().grid(), form.showAllLines());
    }
    const EditorFields fields(form);
    int line = 0;
    const auto ours = [&] {
        line = 1 - line;
        selector->setCurrentIndex(line);
        form.cb_refresh_click();
        form.repaint();
        preview.repaint();
    };
    int shown = 0;
    const auto floor = [&] {
        shown = 1 - shown;
        // The line shown agrees with the texts set, so that no field is tinted as uncommitted:
        // the switch itself never leaves one tinted either.
        Windows::session().module().currentLine = qint16(shown + 1);
        fields.show(rows[shown]);
        drawPlainly(preview, segments[shown]);
        form.repaint();
        preview.repaint();
    };
    paired({"line switch of a full line, both windows repainted",
            "the same texts, boxes and segments set with the editor's signals blocked and drawn, "
            "both repainted",
            1.3},
           g_quick ? 5 : 20, ours, floor);
    Windows::reset();
}

// ---- 3b. the map window: a drag step and its opening, over a picture of 8192 x 4096 pixels

// The picture, made once: a gradient saved as PNG.
const QString& bigPicture() {
    static const QString path = [] {
        QImage picture(8192, 4096, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                line[x] = qRgb(x / 32 % 256, y / 16 % 256, 128);
            }
        }
        const QString file = scratch().filePath(QStringLiteral("world.png"));
        picture.save(file, "PNG", 10);
        return file;
    }();
    return path;
}

// A colour JPEG of 15000 x 7500 pixels, as a world map is, larger than Qt lets one read whole:
// made once.
const QString& largeJpeg() {
    static const QString path = [] {
        QImage picture(15000, 7500, QImage::Format_RGB888);
        for (int y = 0; y < picture.height(); ++y) {
            uchar* line = picture.scanLine(y);
            for (int x = 0; x < picture.width(); ++x) {
                line[3 * x] = uchar(x / 64 % 256);
                line[3 * x + 1] = uchar(y / 32 % 256);
                line[3 * x + 2] = uchar((x + y) / 128 % 256);
            }
        }
        const QString file = scratch().filePath(QStringLiteral("large.jpg"));
        picture.save(file, "JPEG", 80);
        return file;
    }();
    return path;
}

// A JPEG of 40000 x 20000 pixels, as a scan of a campaign's map may be, larger than Qt could
// encode in memory: written a row at a time, once.
const QString& hugeJpeg() {
    static const QString path = [] {
        const QString file = scratch().filePath(QStringLiteral("huge.jpg"));
        if (!writeLargeJpeg(file, {40000, 20000})) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        }
        return file;
    }();
    return path;
}

// A plain view over a picture scaled once to the size it shows at: each repaint blits it whole
// under the items, as the least a view over a picture can do.
class BlitView : public QGraphicsView {
  public:
    using QGraphicsView::QGraphicsView;
    void setPicture(const QImage& image, const QRectF& onScene) {
        m_onScene = onScene;
        const QSize size = mapFromScene(onScene).boundingRect().size();
        m_picture =
            QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        viewport()->update();
    }

  protected:
    void drawBackground(QPainter* painter, const QRectF&) override {
        painter->save();
        painter->resetTransform();
        painter->drawPixmap(mapFromScene(m_onScene.topLeft()), m_picture);
        painter->restore();
    }

  private:
    QPixmap m_picture;
    QRectF m_onScene;
};

// A plain widget drawing one line's points joined, scaled from the map area to its size: the
// least a preview of the line does.
class PlainPolyline : public QWidget {
  public:
    std::vector<QPointF> points;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.scale(width() / 640.0, height() / 320.0);
        painter.drawPolyline(points.data(), int(points.size()));
    }
};

// The least the live checks do after one line changed, in plain code over a plain table: that
// line's points against the map area and its segments against every other line's, the other
// pairs kept from before; the findings in the order of line and row, a finding that came or
// went a row put in or taken out of a plain tree, and of the others only the rows whose finding
// changed written again, in the same words as the map's findings.
class PlainFindings {
  public:
    using Table = std::array<std::array<QPointF, PointGrid::kRows>, FrontLineFormat::kLines>;
    explicit PlainFindings(QTreeWidget& tree) : m_tree(tree) {}

    void checkAll(const Table& table) {
        for (std::size_t line = 0; line < table.size(); ++line) {
            checkLine(table, line);
        }
    }
    void checkLine(const Table& table, std::size_t line) {
        std::vector<Found>& off = m_off[line];
        off.clear();
        for (std::size_t r = 0; r < table[line].size(); ++r) {
            const QPointF p = table[line][r];
            if (p.x() < 0 || p.x() > 640 || p.y() < 0 || p.y() > 320) {
                off.push_back({int(line), int(r), -1, 0, p.x(), p.y()});
            }
        }
        for (std::size_t other = 0; other < table.size(); ++other) {
            if (other != line) {
                const std::size_t a = std::min(line, other);
                const std::size_t b = std::max(line, other);
                m_cross[a][b] = crossing(table[a], table[b], int(a), int(b));
            }
        }
    }
    void list() {
        std::vector<Found> found;
        for (std::size_t a = 0; a < m_off.size(); ++a) {
            found.insert(found.end(), m_off[a].begin(), m_off[a].end());
            for (std::size_t b = a + 1; b < m_off.size(); ++b) {
                if (m_cross[a][b].count > 0) {
                    found.push_back(m_cross[a][b]);
                }
            }
        }
        std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
            return x.line != y.line ? x.line < y.line : x.row < y.row;
        });
        std::set<std::tuple<int, int, int>> still;
        for (const Found& f : found) {
            still.insert(f.key());
        }
        std::size_t old = 0;
        int at = 0;
        for (const Found& f : found) {
            while (old < m_shown.size() && !still.count(m_shown[old].key())) {
                delete m_tree.takeTopLevelItem(at);
                ++old;
            }
            const bool kept = old < m_shown.size() && m_shown[old].key() == f.key();
            if (kept && m_shown[old] == f) {
                ++old;
                ++at;
                continue;
            }
            QTreeWidgetItem* row = kept ? m_tree.topLevelItem(at) : new QTreeWidgetItem;
            if (kept) {
                ++old;
            } else {
                m_tree.insertTopLevelItem(at, row);
                row->setText(0, f.other < 0 ? QStringLiteral("note") : QStringLiteral("warning"));
                row->setText(1, QStringLiteral("line %1, point %2")
                                    .arg(f.line + 1)
                                    .arg(f.row + 1, 2, 10, QLatin1Char('0')));
            }
            row->setText(
                2, f.other < 0
                       ? QStringLiteral("the point at grid %1, %2 lies outside the map area (X 0 "
                                        "to 640, Y 0 to 320); move it inside unless that was "
                                        "meant")
                             .arg(f.x)
                             .arg(f.y)
                       : QStringLiteral("line %1 crosses line %2 at grid %3, %4 and %5 more "
                                        "places: fronts that cross are a design error the "
                                        "target program does not catch; move a point of one "
                                        "of them")
                             .arg(f.line + 1)
                             .arg(f.other + 1)
                             .arg(f.x, 0, 'f', 1)
                             .arg(f.y, 0, 'f', 1)
                             .arg(f.count - 1));
            ++at;
        }
        while (at < m_tree.topLevelItemCount()) {
            delete m_tree.takeTopLevelItem(at);
        }
        m_shown = std::move(found);
    }

  private:
    struct Found {
        int line = 0, row = 0, other = 0, count = 0;
        double x = 0, y = 0;
        bool operator==(const Found&) const = default;
        std::tuple<int, int, int> key() const { return {line, row, other}; }
    };
    using Points = std::array<QPointF, PointGrid::kRows>;
    // Where two lines cross first, and how often: each pair of segments whose boxes meet tested
    // by the sides their ends lie on.
    static Found crossing(const Points& s, const Points& t, int a, int b) {
        Found f{a, 0, b, 0, 0, 0};
        for (std::size_t i = 1; i < s.size(); ++i) {
            const QPointF p = s[i - 1], q = s[i];
            for (std::size_t j = 1; j < t.size(); ++j) {
                const QPointF u = t[j - 1], v = t[j];
                if (std::max(p.x(), q.x()) < std::min(u.x(), v.x()) ||
                    std::max(u.x(), v.x()) < std::min(p.x(), q.x()) ||
                    std::max(p.y(), q.y()) < std::min(u.y(), v.y()) ||
                    std::max(u.y(), v.y()) < std::min(p.y(), q.y())) {
                    continue;
                }
                const auto side = [](QPointF o, QPointF d, QPointF x) {
                    return (d.x() - o.x()) * (x.y() - o.y()) - (d.y() - o.y()) * (x.x() - o.x());
                };
                if (side(p, q, u) * side(p, q, v) >= 0 || side(u, v, p) * side(u, v, q) >= 0) {
                    continue;
                }
                if (f.count++ == 0) {
                    const QPointF d = q - p, e = v - u;
                    const double along = ((u.x() - p.x()) * e.y() - (u.y() - p.y()) * e.x()) /
                                         (d.x() * e.y() - d.y() * e.x());
                    f.row = int(i - 1);
                    f.x = p.x() + along * d.x();
                    f.y = p.y() + along * d.y();
                }
            }
        }
        return f;
    }

    QTreeWidget& m_tree;
    std::array<std::vector<Found>, FrontLineFormat::kLines> m_off;
    std::array<std::array<Found, FrontLineFormat::kLines>, FrontLineFormat::kLines> m_cross{};
    std::vector<Found> m_shown;
};

// Shows the map window over the picture, once the picture is read.
MapWindow* mapWithPicture(const QString& picture) {
    Windows::showMap(picture);
    MapWindow* map = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<MapWindow*>(w)) {
            map = m;
        }
    }
    // At the size it opens with where the screen has room: the offscreen screen is 800 x 600,
    // and beside the editor the map would be narrowed to a strip, or come back at whatever
    // place an earlier run left in the settings.
    map->resize(1100, 700);
    bool shown = false;
    const QObject listening;  // the connection ends with this function
    QObject::connect(map, &MapWindow::pictureShown, &listening, [&](bool) { shown = true; });
    // Waits as the application's loop waits, asleep until the reader's result arrives: the
    // overload with a time spins (it drops WaitForMoreEvents), and a spinning main thread took
    // a core from the decoding one.
    while (!shown) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return map;
}

// Reads a picture on a pool thread and waits asleep for it, as a window that stays usable while
// a large picture decodes must: the floor of opening the map does the same. On this VM the
// cores differ in speed by up to half from one to another, and a read on the window's thread
// against one on a pool thread measured which core each got.
QImage readOnPool(const std::function<QImage()>& read) {
    QImage image;
    bool done = false;
    QObject receiver;  // the result is handed over on this thread
    QThreadPool::globalInstance()->start([&] {
        const QImage result = read();
        QMetaObject::invokeMethod(
            &receiver,
            [&, result] {
                image = result;  // shared, not copied
                done = true;
            },
            Qt::QueuedConnection);
    });
    while (!done) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return image;
}

FIGURES(MapEditing) {
    Windows::reset();
    Windows::session().module().table = fullTable();
    Form1& form = Windows::Form1();
    form.show();
    Windows::session().showFirstLine();
    form.showLoadedFile();
    const QString picture = bigPicture();

    // Opening the map with the picture, until the picture is shown; against reading it with
    // QImageReader and showing it in a plain QGraphicsView.
    const auto openMap = [](const QString& over) {
        MapWindow* window = mapWithPicture(over);
        window->repaint();
        delete window;
        QApplication::processEvents();
        // A JPEG's detail, still being read for the window gone: not part of the opening.
        untimed([] { pictureThreads().waitForDone(); });
    };
    // `readAt` the size the map reads it at (invalid: whole), shown as wide as the map area.
    const auto openPlain = [](const QString& over, QSize readAt, double scale) {
        const QImage image = readOnPool([&] {
            QImageReader reader(over);
            if (readAt.isValid()) {
                reader.setScaledSize(readAt);
            }
            return reader.read();
        });
        QGraphicsScene scene;
        scene.addPixmap(QPixmap::fromImage(image))->setScale(scale);
        QGraphicsView view(&scene);
        view.resize(1100, 560);
        view.show();
        view.repaint();
    };
    paired(
        {"open the map window over an 8192 x 4096 picture",
         "QImageReader on a pool thread and a plain QGraphicsView showing it", 1.2},
        g_quick ? 2 : 5, [&] { openMap(picture); }, [&] { openPlain(picture, {}, 1); });
    // The same over a 15000 x 7500 JPEG, which the map shows first at an eighth of its size,
    // decoded so directly, and then at half; the floor decodes that eighth alone.
    const QString jpeg = largeJpeg();
    paired(
        {"open the map window over a 15000 x 7500 JPEG, until a picture is shown",
         "QImageReader on a pool thread decoding it at an eighth of its size (1875 x 938) and a "
         "plain QGraphicsView showing it",
         1.3},
        g_quick ? 2 : 5, [&] { openMap(jpeg); },
        [&] { openPlain(jpeg, QSize(1875, 938), 640.0 / 1875); });

    // Zoomed to 16 at the JPEG's bottom right corner, where a part costs the most to read (all
    // that lies above it is decoded too): until the tiles in view are read and drawn; against
    // reading the same part of the picture alone.
    {
        MapWindow* window = mapWithPicture(jpeg);
        QEventLoop settle;
        QObject::connect(window, &MapWindow::pictureComplete, &settle, &QEventLoop::quit);
        settle.exec();
        auto* view = window->findChild<MapView*>(QStringLiteral("mapView"));
        while (view->zoom() < 16) {
            view->zoomIn();
        }
        view->centerOn(632, 316);
        auto* tiles = window->findChild<PictureTiles*>();
        const auto inView = [&] {
            view->viewport()->repaint();
            while (tiles->reading()) {
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            view->viewport()->repaint();
        };
        inView();
        // The part of the picture those tiles hold, in its own pixels.
        QRect part;
        const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
        const double perUnit = tiles->source().width() / 640.0;
        const QRectF pixels(shown.topLeft() * perUnit, shown.size() * perUnit);
        for (const PictureTiles::Key& key : tiles->over(pixels, 0)) {
            part |= tiles->sourceRect(key);
        }
        paired(
            {"map window: a zoom to full detail at a corner of a 15000 x 7500 JPEG, the tiles in "
             "view read and drawn",
             "QImageReader on a pool thread reading the same part of the JPEG whole", 1.5},
            g_quick ? 2 : 5,
            [&] {
                untimed([&] {
                    view->fitMapArea();  // the whole map, drawn from the picture as held
                    view->viewport()->repaint();
                    tiles->setBudget(1);  // none in view now, none held: every tile read again
                    tiles->setBudget(PictureLayer::kTilesMiB << 20);
                });
                while (view->zoom() < 16) {
                    view->zoomIn();
                }
                view->centerOn(632, 316);
                inView();
            },
            [&] {
                readOnPool([&] {
                    QImageReader reader(jpeg);
                    reader.setClipRect(part);
                    return reader.read();
                });
            });
        delete window;
        QApplication::processEvents();
    }

    // A drag step: one mouse move of one point of a full line, all 20 lines and the picture
    // shown, handled and repainted; against moving one item over the same picture in a plain
    // view of the same size.
    MapWindow* map = mapWithPicture(picture);
    auto* view = map->findChild<QGraphicsView*>(QStringLiteral("mapView"));
    QWidget* area = view->viewport();
    const FrontPoint first = Windows::session().module().table.at(0, 5);
    const QPoint grab = view->mapFromScene(first.x, first.y);
    QMouseEvent press(QEvent::MouseButtonPress, grab, area->mapToGlobal(grab), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &press);
    int step = 0;
    const auto dragStep = [&] {
        const QPoint to = grab + QPoint(step % 40, (step / 40) % 40);
        ++step;
        QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        area->repaint();
    };
    // The floor: a plain view of the same size, zoom and scroll over the same picture read once
    // and scaled once to the size it shows at, its items moved by the mouse, and under it a
    // plain label showing the cursor's place in the same words, as the map's status bar does.
    QGraphicsScene plainScene;
    std::vector<QGraphicsEllipseItem*> plainItems;
    for (int i = 0; i < 10; ++i) {
        plainItems.push_back(plainScene.addEllipse(QRectF(-5, -5, 10, 10)));
        plainItems.back()->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    }
    QWidget plainWindow;
    auto* plainColumn = new QVBoxLayout(&plainWindow);
    auto* plainPtr = new BlitView(&plainScene);
    BlitView& plain = *plainPtr;
    auto* plainPlace = new QLabel;
    plainPlace->setTextFormat(Qt::PlainText);
    plainPlace->setAutoFillBackground(true);  // repainted alone, not through its window
    plainColumn->addWidget(plainPtr);
    plainColumn->addWidget(plainPlace);
    plain.setFixedSize(view->size());
    plain.setSceneRect(view->sceneRect());
    plain.setTransform(view->transform());
    plainWindow.show();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    plain.horizontalScrollBar()->setValue(view->horizontalScrollBar()->value());
    plain.verticalScrollBar()->setValue(view->verticalScrollBar()->value());
    plain.setPicture(QImageReader(picture).read(), QRectF(0, 0, 640, 320));
    int plainStep = 0;
    const auto plainMoveOf = [&](std::size_t items) {
        const QPoint to = grab + QPoint(plainStep % 40, (plainStep / 40) % 40);
        ++plainStep;
        QMouseEvent move(QEvent::MouseMove, to, plain.viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(plain.viewport(), &move);
        const QPointF at = plain.mapToScene(to);
        for (std::size_t i = 0; i < items; ++i) {
            plainItems[i]->setPos(at + QPointF(double(i) * 12, 0));
        }
        const long x = std::lround(at.x());
        const long y = std::lround(at.y());
        plainPlace->setText(QStringLiteral("grid %1, %2 · file %3, %4")
                                .arg(x)
                                .arg(y)
                                .arg(x * 4 - 640)
                                .arg((y - 320) * 4 - 5760));
        plain.viewport()->repaint();
    };
    const auto plainMove = [&] { plainMoveOf(1); };
    paired({"map window: a drag step over the picture, all 20 lines shown",
            "one item moved in a plain QGraphicsView over the same picture scaled once to "
            "the view's zoom, the cursor's place shown in a plain label",
            1.3},
           g_quick ? 20 : 100, dragStep, plainMove);
    QMouseEvent release(QEvent::MouseButtonRelease, grab, area->mapToGlobal(grab), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &release);

    // The same with ten points chosen: all ten follow, with their segments.
    Session& chosen = Windows::session();
    chosen.selectRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const FrontPoint fifth = chosen.module().table.at(0, 5);
    const QPoint grabTen = view->mapFromScene(fifth.x, fifth.y);
    QMouseEvent pressTen(QEvent::MouseButtonPress, grabTen, area->mapToGlobal(grabTen),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &pressTen);
    int stepTen = 0;
    const auto dragTen = [&] {
        const QPoint to = grabTen + QPoint(stepTen % 40, (stepTen / 40) % 40);
        ++stepTen;
        QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        area->repaint();
    };
    paired({"map window: a drag step of 10 chosen points over the picture",
            "ten items moved in a plain QGraphicsView over the same picture scaled once to "
            "the view's zoom, the cursor's place shown in a plain label",
            1.3},
           g_quick ? 20 : 100, dragTen, [&] { plainMoveOf(10); });
    QMouseEvent releaseTen(QEvent::MouseButtonRelease, grabTen, area->mapToGlobal(grabTen),
                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &releaseTen);

    // A drag's release on a full table: from the button's release to the map, the findings and
    // the preview shown, the point stored as Refresh stores it.
    Form2& preview = Windows::Form2();
    preview.show();
    auto* findings = map->findChild<FindingsPanel*>(QStringLiteral("mapFindings"));
    Session& session = Windows::session();
    int released = 0;
    const auto dragAndRelease = [&] {
        // Back and forth between two places, so that every release changes the point.
        const FrontPoint now = session.module().table.at(0, 5);
        const QPoint from = view->mapFromScene(now.x, now.y);
        const QPoint to = view->mapFromScene(now.x + (released++ % 2 == 0 ? 7 : -7), now.y);
        QMouseEvent down(QEvent::MouseButtonPress, from, area->mapToGlobal(from), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &down);
        QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, to, area->mapToGlobal(to), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &up);
        area->repaint();
        preview.repaint();
    };
    // The floor: the unavoidable work of a release, in plain code beside plain widgets of the
    // same sizes. The point stored in a plain table; the 580 points compared with the map area;
    // the findings' rows whose texts differ written again; the one changed line's path set anew
    // in the plain view over the picture scaled once; the line drawn in a plain preview; both
    // repainted.
    std::array<std::array<QPointF, PointGrid::kRows>, FrontLineFormat::kLines> plainTable{};
    for (int l = 0; l < FrontLineFormat::kLines; ++l) {
        for (int r = 0; r < PointGrid::kRows; ++r) {
            const FrontPoint point = session.module().table.at(l, r);
            plainTable[std::size_t(l)][std::size_t(r)] = QPointF(point.x, point.y);
        }
    }
    QPen linePen(Qt::red, 2.5);
    linePen.setCosmetic(true);
    QGraphicsPathItem* plainLine = plainScene.addPath(QPainterPath(), linePen);
    auto* plainFindings = new QTreeWidget;
    plainFindings->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("Where"),
                                    QStringLiteral("What happens, and how to fix it")});
    plainFindings->setRootIsDecorated(false);
    plainFindings->setUniformRowHeights(true);
    plainFindings->setFixedSize(findings->size());
    for (int column = 0; column < 2; ++column) {
        plainFindings->setColumnWidth(column, findings->columnWidth(column));
    }
    plainColumn->addWidget(plainFindings);
    PlainFindings plainChecks(*plainFindings);
    plainChecks.checkAll(plainTable);
    plainChecks.list();
    PlainPolyline plainPreview;
    plainPreview.resize(preview.size());
    plainPreview.show();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    int plainReleased = 0;
    const auto drawPlainLine = [&] {
        QPainterPath path;
        const auto& points = plainTable[0];
        path.moveTo(points[0]);
        for (std::size_t r = 1; r < points.size(); ++r) {
            path.lineTo(points[r]);
        }
        plainLine->setPath(path);
    };
    const auto plainRelease = [&] {
        QPointF& moved = plainTable[0][5];
        const QPoint from = plain.mapFromScene(moved);
        moved.rx() += plainReleased++ % 2 == 0 ? 7 : -7;
        const QPoint to = plain.mapFromScene(moved);
        for (const auto& [type, at, buttons] :
             {std::tuple(QEvent::MouseButtonPress, from, Qt::LeftButton),
              std::tuple(QEvent::MouseMove, to, Qt::LeftButton),
              std::tuple(QEvent::MouseButtonRelease, to, Qt::NoButton)}) {
            QMouseEvent event(type, at, plain.viewport()->mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(plain.viewport(), &event);
        }
        plainChecks.checkLine(plainTable, 0);
        plainChecks.list();
        drawPlainLine();
        plainPreview.points.assign(plainTable[0].begin(), plainTable[0].end());
        plain.viewport()->repaint();
        plainFindings->viewport()->repaint();
        plainPreview.repaint();
    };
    paired({"a drag's release on a full table: from the mouse button's release to the map, "
            "findings and preview shown",
            "the point stored in a plain table, the changed line checked against the map area "
            "and the other lines, the findings rows that came, went or changed written, the "
            "line's path set in a plain view over the picture scaled once and drawn in a plain "
            "preview",
            1.3},
           g_quick ? 10 : 40, dragAndRelease, plainRelease);

    // One key typed into a grid row until the map shows it: a digit added to row 6's x and taken
    // away again, the row's field and the map repainted; against the same key in a plain line
    // edit, its text put in a plain model of the rows, and the one line as the map shows a line
    // drawn anew in the plain view: its path set anew, the typed point's handle and number moved,
    // and the line's other handles and numbers drawn where they are, both repainted.
    auto* typedX = form.findChild<QLineEdit*>(QStringLiteral("x(5)"));
    typedX->setFocus();
    typedX->end(false);
    bool added = false;
    const auto typeOurs = [&] {
        QTest::keyClick(typedX, added ? Qt::Key_Backspace : Qt::Key_1);
        added = !added;
        typedX->repaint();
        area->repaint();
    };
    QLineEdit plainEdit(typedX->text());
    plainEdit.resize(typedX->size());
    plainEdit.show();
    plainEdit.setFocus();
    plainEdit.end(false);
    std::array<QString, PointGrid::kRows> plainRows;
    std::array<QGraphicsEllipseItem*, PointGrid::kRows> plainHandles{};
    std::array<QGraphicsSimpleTextItem*, PointGrid::kRows> plainNumbers{};
    for (std::size_t r = 0; r < plainHandles.size(); ++r) {
        plainHandles[r] =
            plainScene.addEllipse(QRectF(-5, -5, 10, 10), QPen(Qt::black), QBrush(Qt::red));
        plainNumbers[r] = plainScene.addSimpleText(QString::number(r + 1).rightJustified(2, u'0'));
        for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(plainHandles[r]),
                                    static_cast<QGraphicsItem*>(plainNumbers[r])}) {
            item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
            item->setPos(plainTable[0][r]);
        }
    }
    bool plainAdded = false;
    const auto typePlain = [&] {
        QTest::keyClick(&plainEdit, plainAdded ? Qt::Key_Backspace : Qt::Key_1);
        plainAdded = !plainAdded;
        plainRows[5] = plainEdit.text();
        plainTable[0][5].setX(plainRows[5].toInt());
        drawPlainLine();
        plainHandles[5]->setPos(plainTable[0][5]);
        plainNumbers[5]->setPos(plainTable[0][5]);
        plainEdit.repaint();
        plain.viewport()->repaint();
    };
    paired({"one key typed into a grid row until the map shows it",
            "the same key in a plain line edit, its text in a plain model of the rows and the "
            "line drawn anew in a plain view (its path, and a handle and a number at each "
            "point), both repainted",
            1.3},
           g_quick ? 20 : 100, typeOurs, typePlain);
    Windows::reset();
}

// ---- 3c. a step through a campaign of twelve scenarios: Page Down from the first to the last
// and back, each scenario shown with the one left under its lines

FIGURES(CampaignStep) {
    Windows::reset();
    // Twelve full tables, each line a little east of where the scenario before has it.
    constexpr int kScenarios = 12;
    const QDir campaign(scratch().filePath(QStringLiteral("campaign")));
    std::vector<QString> files;
    std::vector<PlainFindings::Table> tables(kScenarios);
    for (int i = 0; i < kScenarios; ++i) {
        FrontLineTable table = fullTable();
        for (int line = 0; line < FrontLineFormat::kLines; ++line) {
            for (int row = 0; row < PointGrid::kRows; ++row) {
                table.at(line, row).x = qint16(table.at(line, row).x + 3 * i);
                tables[std::size_t(i)][std::size_t(line)][std::size_t(row)] =
                    QPointF(table.at(line, row).x, table.at(line, row).y);
            }
        }
        const QString folder = QStringLiteral("SCEN%1").arg(i + 1, 2, 10, QChar(u'0'));
        campaign.mkpath(folder);
        files.push_back(campaign.filePath(folder + QStringLiteral("/FRNTLINE.DAT")));
        QFile out(files.back());
        out.open(QIODevice::WriteOnly);
        out.write(*FrontLineFormat::encode(table));
    }
    Form1& form = Windows::Form1();
    form.show();
    Windows::bench().openFile(files[0]);
    Form2& preview = Windows::Form2();
    Windows::showMap();
    MapWindow* map = Windows::bench().map();
    map->resize(1100, 700);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    auto* next = map->findChild<QAction*>(QStringLiteral("nextScenario"));
    auto* previous = map->findChild<QAction*>(QStringLiteral("previousScenario"));
    int place = 0;
    int way = 1;
    const auto stepOurs = [&] {
        if (place + way < 0 || place + way >= kScenarios) {
            way = -way;
        }
        (way > 0 ? next : previous)->trigger();
        place += way;
        map->repaint();
        form.repaint();
        preview.repaint();
    };

    // The floor: the two files read (the new one and the one left), the new one's line 1 in the
    // editor's fields with their signals blocked and in the preview, its findings checked and
    // listed in a plain tree, and in a plain view its 20 lines, the 20 left under them dimmed,
    // a label at each and the handles and numbers of line 1, all repainted.
    std::vector<QByteArray> names;
    std::vector<std::vector<PreviewPlan::Segment>> segments;
    std::vector<std::vector<GridRow>> rows;
    for (int i = 0; i < kScenarios; ++i) {
        names.push_back(QFile::encodeName(files[std::size_t(i)]));
        QFile in(files[std::size_t(i)]);
        in.open(QIODevice::ReadOnly);
        Module1 module;
        module.table = *FrontLineFormat::decode(in.readAll());
        segments.push_back(PreviewPlan::segments(TableLine(module, 1), false));
        std::vector<GridRow> line;
        for (int r = 0; r < PointGrid::kRows; ++r) {
            line.push_back(module.shownRow(1, r));
        }
        rows.push_back(std::move(line));
    }
    const EditorFields fields(form);
    auto* ourView = map->findChild<MapView*>();
    QGraphicsScene plainScene(-20, -20, 680, 360);
    QGraphicsView plain(&plainScene);
    plain.resize(ourView->size());
    plain.setTransform(ourView->transform());
    std::vector<QGraphicsPathItem*> lines, left;
    std::vector<QGraphicsSimpleTextItem*> labels;
    for (int line = 0; line < FrontLineFormat::kLines; ++line) {
        QColor dim(0, 50, 140, 128);
        left.push_back(plainScene.addPath({}, QPen(dim, 0)));
        lines.push_back(plainScene.addPath({}, QPen(Qt::darkRed, 0)));
        for (const QString& text :
             {QString::number(line + 1), QStringLiteral("SCEN %1").arg(line + 1)}) {
            labels.push_back(plainScene.addSimpleText(text));
            labels.back()->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        }
    }
    std::vector<QGraphicsItem*> handles;
    for (int r = 0; r < PointGrid::kRows; ++r) {
        handles.push_back(
            plainScene.addEllipse(QRectF(-5, -5, 10, 10), QPen(Qt::black), QBrush(Qt::red)));
        handles.push_back(plainScene.addSimpleText(QString::number(r + 1).rightJustified(2, u'0')));
        for (QGraphicsItem* item : {handles[handles.size() - 2], handles.back()}) {
            item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        }
    }
    plain.show();
    QTreeWidget plainTree;
    plainTree.setColumnCount(3);
    plainTree.resize(map->findChild<FindingsPanel*>()->size());
    plainTree.show();
    PlainFindings plainChecks(plainTree);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    int plainPlace = 0;
    int plainWay = 1;
    const auto pathOf = [](const std::array<QPointF, PointGrid::kRows>& points) {
        QPainterPath path(points[0]);
        for (std::size_t r = 1; r < points.size(); ++r) {
            path.lineTo(points[r]);
        }
        return path;
    };
    const auto stepPlain = [&] {
        if (plainPlace + plainWay < 0 || plainPlace + plainWay >= kScenarios) {
            plainWay = -plainWay;
        }
        const int from = plainPlace;
        plainPlace += plainWay;
        FrontLineTable read[2];
        for (int k = 0; k < 2; ++k) {
            char buffer[FrontLineFormat::kAreaBytes];
            const int fd = ::open(names[std::size_t(k == 0 ? plainPlace : from)].constData(),
                                  O_RDONLY | O_CLOEXEC);
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            ::close(fd);
            benchmark::DoNotOptimize(got);
            read[k] = *FrontLineFormat::decode(QByteArrayView(buffer, sizeof buffer));
        }
        PlainFindings::Table now, before;
        for (std::size_t line = 0; line < now.size(); ++line) {
            for (std::size_t r = 0; r < now[line].size(); ++r) {
                const FrontPoint& p = read[0].at(int(line), int(r));
                const FrontPoint& q = read[1].at(int(line), int(r));
                now[line][r] = QPointF(p.x, p.y);
                before[line][r] = QPointF(q.x, q.y);
            }
        }
        fields.show(rows[std::size_t(plainPlace)]);
        drawPlainly(preview, segments[std::size_t(plainPlace)]);
        plainChecks.checkAll(now);
        plainChecks.list();
        for (std::size_t line = 0; line < now.size(); ++line) {
            lines[line]->setPath(pathOf(now[line]));
            left[line]->setPath(pathOf(before[line]));
            labels[2 * line]->setPos(now[line][0]);
            labels[2 * line + 1]->setPos(before[line][0]);
        }
        for (std::size_t r = 0; r < now[0].size(); ++r) {
            handles[2 * r]->setPos(now[0][r]);
            handles[2 * r + 1]->setPos(now[0][r]);
        }
        form.repaint();
        preview.repaint();
        plain.viewport()->repaint();
        plainTree.viewport()->repaint();
    };
    paired({"a step through a campaign of 12 full scenarios (Page Down, and Page Up back), the "
            "one left drawn under the lines; the editor, preview and map shown",
            "the new file and the one left read, line 1 set in the editor's fields with their "
            "signals blocked and drawn in the preview, the findings checked and listed in a "
            "plain tree, both files' lines, a label at each and line 1's handles and numbers "
            "set in a plain view, all repainted",
            1.3},
           g_quick ? 6 : 22, stepOurs, stepPlain);
    // The step went where it was asked to, each time.
    if (Windows::session().lastFile() != files[std::size_t(place)] ||
        !Windows::session().onionSkin()) {
        std::fprintf(stderr, "the campaign's steps did not load the scenarios\n");
        std::exit(1);
    }
    Windows::reset();
}

// ---- 3d. the checks, as the map window runs them at every keystroke

class ShownGrid : public PointGrid {
  public:
    GridRow row(int i) const override { return rows.at(std::size_t(i)); }
    void setRow(int i, const GridRow& r) override { rows.at(std::size_t(i)) = r; }
    bool showAllLines() const override { return false; }
    std::array<GridRow, kRows> rows{};
};

FIGURES(Checks) {
    const FrontLineTable table = fullTable();
    Module1 module;
    module.table = table;
    ShownGrid grid;
    for (int i = 0; i < PointGrid::kRows; ++i) {
        grid.setRow(i, module.shownRow(1, i));
    }
    grid.setRow(5, {QStringLiteral("123"), QStringLiteral("45"), true});  // one row typed
    std::size_t found = 0;
    const auto ours = [&] {
        const std::vector<CheckFinding> f = TableCheck::ofAll(table, grid, 1);
        found += f.size();
        benchmark::DoNotOptimize(f.data());
    };
    // One pass over the 580 points: each read and compared with the map area.
    long inside = 0;
    const auto floor = [&] {
        for (int line = 0; line < FrontLineFormat::kLines; ++line) {
            for (int row = 0; row < PointGrid::kRows; ++row) {
                const FrontPoint& p = table.at(line, row);
                inside += p.x >= 0 && p.x <= 640 && p.y >= 0 && p.y <= 320;
            }
        }
        benchmark::DoNotOptimize(inside);
    };
    Figure figure{"check a full table and grid, crossings between all 20 lines",
                  "one pass over the 580 points"};
    figure.goalUs = 1000;
    paired(figure, g_quick ? 20 : 200, ours, floor);
}

// ---- a front traced from a picture, and a stroke made a line

// The tests' two countries with a wave between them, as a scanned map is: noise, JPEG.
QByteArray countriesJpeg(QSize size) {
    const QImage image =
        regions(size, QTransform::fromScale(640.0 / size.width(), 320.0 / size.height()), kNoise);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

FIGURES(Trace) {
    const QSize size = g_quick ? QSize(1024, 512) : QSize(4096, 2048);
    const QString file = scratch().filePath(QStringLiteral("countries.jpg"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(countriesJpeg(size));
    }
    std::size_t points = 0;
    const auto ours = [&] {
        const PictureReader::Picture picture = PictureReader::readFile(file);
        const QTransform toGrid = PictureReader::toGrid(PicturePlace::fitted(picture.source),
                                                        picture.source, picture.image.size());
        const Result<std::vector<QPointF>> front =
            PictureTrace::between(picture.image, toGrid, {240, 40}, {250, 280});
        if (front) {
            points += TracedLine::of(*front, 29).places.size();
        }
    };
    // The picture decoded as Qt decodes it, then each of its pixels read once.
    std::uint64_t sum = 0;
    const auto floor = [&] {
        QImageReader reader(file);
        const QImage image = reader.read();
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                sum += qRed(row[x]) + qBlue(row[x]);
            }
        }
        benchmark::DoNotOptimize(sum);
    };
    Figure figure{g_quick ? "trace two countries' boundary in a 1024 x 512 JPEG, as 29 points"
                          : "trace two countries' boundary in a 4096 x 2048 JPEG, as 29 points",
                  "the JPEG decoded and each pixel read once"};
    figure.goal = 3;
    paired(figure, 1, ours, floor);
    if (points == 0) {
        std::printf("  (the trace found no boundary)\n");
    }

    // A front of 10,000 vertices as 29 points: what the wheel asks for at each step.
    std::vector<QPointF> stroke;
    for (int i = 0; i < 10000; ++i) {
        stroke.push_back(waveAt(640.0 * i / 9999) + QPointF(0, 0.3 * std::sin(i * 1.7)));
    }
    double far = 0;
    const auto simplify = [&] { far += LineSimplify::simplify(stroke, 29).distance; };
    // Each vertex's distance from the segment between the ends, once.
    const auto onePass = [&] {
        const QPointF a = stroke.front();
        const QPointF d = stroke.back() - a;
        const double l2 = QPointF::dotProduct(d, d);
        double most = 0;
        for (const QPointF& p : stroke) {
            const double t = std::clamp(QPointF::dotProduct(p - a, d) / l2, 0.0, 1.0);
            const QPointF q = a + t * d;
            most = std::max(most, std::hypot(p.x() - q.x(), p.y() - q.y()));
        }
        far += most;
        benchmark::DoNotOptimize(far);
    };
    Figure line{"a front of 10,000 vertices made a line of 29 points",
                "each vertex's distance from one segment, once"};
    line.goalUs = 30000;  // a step of the wheel
    paired(line, g_quick ? 2 : 5, simplify, onePass);
}

// ---- 4. the editor window, against a window of the same children placed the same

struct Child {
    QString kind;
    QRect geometry;
    QString text;
    QFont font;
};

// The editor alone, asking nothing of windows around it.
struct NoActions : EditorActions {
    void showPreviewAndOpenDialog() override {}
    QWidget& showSaveDialog() override { return m_none; }
    bool saveWork(QWidget&) override { return false; }
    QWidget m_none;
};

FIGURES(CreateEditor) {
    NoActions actions;
    std::vector<Child> children;
    {
        Session session;
        Form1 form(session, actions);
        for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            Child c{
                QString::fromLatin1(w->metaObject()->className()), w->geometry(), {}, w->font()};
            if (auto* l = qobject_cast<QLabel*>(w)) {
                c.text = l->text();
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                c.text = b->text();
            }
            children.push_back(c);
        }
    }
    Session session;
    const QSize size = Form1(session, actions).size();
    const auto ours = [&] {
        auto* form = new Form1(session, actions);
        form->show();
        QApplication::processEvents();
        delete form;
    };
    const auto floor = [&] {
        auto* window = new QWidget;
        window->resize(size);
        for (const Child& c : children) {
            QWidget* w = nullptr;
            if (c.kind.contains(u"Label")) {
                w = new QLabel(c.text, window);
            } else if (c.kind.contains(u"CheckBox")) {
                w = new QCheckBox(c.text, window);
            } else if (c.kind.contains(u"Button")) {
                w = new QPushButton(c.text, window);
            } else if (c.kind.contains(u"ComboBox")) {
                auto* combo = new QComboBox(window);
                for (int n = 1; n <= 20; ++n) {
                    combo->addItem(QString::number(n));
                }
                w = combo;
            } else {
                w = new QLineEdit(window);
            }
            w->setGeometry(c.geometry);
            w->setFont(c.font);
        }
        window->show();
        QApplication::processEvents();
        delete window;
    };
    paired({"create, show and paint Form1", "a window of the same children, placed the same", 1.1},
           g_quick ? 3 : 10, ours, floor);
}

// ---- 5. whole processes: start-up, and every frntline command

// Runs of a whole program per round: one start-up varies by a tenth from the next.
int processRuns() {
    return g_quick ? 1 : 5;
}

// The peak resident size of a program run in `folder`, through GNU time: the kernel counts a
// child's peak from the memory of the process that forked it, and this one holds hundreds of
// megabytes by now, where time holds almost nothing. -1 when it did not end with 0.
long peakKiBOf(const QString& folder, const QByteArray& program, const QStringList& args) {
    QTemporaryDir report;
    const QString out = report.filePath(QStringLiteral("peak"));
    QProcess run;
    run.setWorkingDirectory(folder);
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
    run.start(QStringLiteral("/usr/bin/time"),
              QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), out,
                          QString::fromLocal8Bit(program)} +
                  args);
    run.waitForFinished(-1);
    QFile peak(out);
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0 ||
        !peak.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return peak.readAll().trimmed().toLong();
}

int runIn(const QString& folder, const QByteArray& program, const QStringList& args) {
    std::vector<QByteArray> storage{program};
    for (const QString& a : args) {
        storage.push_back(a.toUtf8());
    }
    std::vector<char*> argv;
    for (QByteArray& a : storage) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(folder);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        if (::chdir(where.constData()) != 0) {
            ::_exit(126);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

FIGURES(StartUp) {
    const QString here = scratch().path();
    // Shown for scale, not judged: no program that lays out and draws the editor's 127 controls
    // in its three faces gets near one label; the figure below is judged instead.
    paired(
        {"korvane, start to first painted window", "a Qt Widgets program showing a label", 0},
        processRuns(), [&] { runIn(here, KORVANE, {QStringLiteral("--quit-after-paint")}); },
        [&] { runIn(here, FLOOR_WINDOW, {}); });

    // The same start-up against a program that shows the editor's 127 children, as they are.
    QFile list(scratch().filePath(QStringLiteral("children.txt")));
    list.open(QIODevice::WriteOnly);
    Session session;
    NoActions actions;
    Form1 form(session, actions);
    const auto place = [](const QRect& r) {
        return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    list.write(
        QStringLiteral("window\t%1\t\t\n").arg(place(QRect(QPoint(), form.size()))).toUtf8());
    for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QString kind = QStringLiteral("field");
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            kind = QStringLiteral("label");
            text = l->text();
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            kind = QStringLiteral("check");
            text = c->text();
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            kind = QStringLiteral("button");
            text = b->text();
        } else if (qobject_cast<QComboBox*>(w)) {
            kind = QStringLiteral("combo");
        }
        list.write(QStringLiteral("%1\t%2\t%3\t%4\n")
                       .arg(kind, place(w->geometry()), w->font().toString(), text)
                       .toUtf8());
    }
    list.close();
    paired(
        {"korvane, start to first painted window",
         "a Qt Widgets program showing the editor's children, placed the same", 1.2},
        processRuns(), [&] { runIn(here, KORVANE, {QStringLiteral("--quit-after-paint")}); },
        [&] {
            runIn(here, FLOOR_WINDOW, {QStringLiteral("--children"), list.fileName()});
        });
}

// Peak memory of the editor with the map window over a picture, against the picture as the map
// holds it (4 bytes a pixel, at the size it is read) plus the editor's own peak with the map
// window and no picture: the 8192 x 4096 PNG read whole, the 15000 x 7500 JPEG read at half.
FIGURES(MapMemory) {
    const QString here = scratch().path();
    const struct {
        QString picture;
        QSize held;
        const char* name;
    } pictures[] = {
        {bigPicture(), {8192, 4096}, "peak memory with the map window over an 8192 x 4096 picture"},
        {largeJpeg(), {7500, 3750}, "peak memory with the map window over a 15000 x 7500 JPEG"},
    };
    const int rounds = g_quick ? 3 : 5;
    for (const auto& p : pictures) {
        const double heldKiB = double(p.held.width()) * p.held.height() * 4 / 1024;
        std::vector<double> ours, floors, ratios;
        for (int round = 0; round < rounds; ++round) {
            const long without = peakKiBOf(
                here, KORVANE, {QStringLiteral("--quit-after-paint"), QStringLiteral("--map")});
            const long with = peakKiBOf(
                here, KORVANE,
                {QStringLiteral("--quit-after-paint"), QStringLiteral("--map"), p.picture});
            if (without < 0 || with < 0) {
                std::fprintf(stderr, "korvane --map %s did not end well\n", qPrintable(p.picture));
                return;
            }
            ours.push_back(double(with));
            floors.push_back(heldKiB + double(without));
            ratios.push_back(ours.back() / floors.back());
        }
        Figure figure{p.name, "the picture as held plus the editor's own peak with the map window",
                      1.2};
        figure.unit = "KiB";
        record(std::move(figure), ours, floors, ratios);
    }
}

// The map window over `picture` (none: no picture) zoomed in the most at its far corner, until
// the tiles in view there are read and drawn: a run of the bench's own program
// (--zoomed-in [PICTURE]), so that its peak memory is that alone.
int zoomedIn(const QString& picture) {
    Windows::showMap();
    MapWindow* window = Windows::bench().map();
    window->resize(1100, 700);
    auto* view = window->findChild<MapView*>(QStringLiteral("mapView"));
    if (!picture.isEmpty()) {
        // Until all of it is held, or it could not be read (and is not complete then).
        bool done = false;
        bool shown = false;
        QObject::connect(window, &MapWindow::pictureShown, window, [&](bool ok) {
            shown = ok;
            done = done || !ok;
        });
        QObject::connect(window, &MapWindow::pictureComplete, window, [&] { done = true; });
        window->setPicture(picture);
        while (!done) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!shown) {
            return 1;
        }
    }
    while (view->zoom() < 64) {
        view->zoomIn();
    }
    view->centerOn(639, 319);
    view->viewport()->repaint();
    if (auto* tiles = window->findChild<PictureTiles*>()) {
        while (tiles->reading()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        view->viewport()->repaint();
        // The far corner's own pixels.
        const QSize source = tiles->source();
        const PictureTiles::Key corner{0, (source.width() - 1) / PictureTiles::kTile,
                                       (source.height() - 1) / PictureTiles::kTile};
        if (tiles->tile(corner).isNull()) {
            return 1;
        }
    } else if (!picture.isEmpty()) {
        return 1;
    }
    // The windows gone before the application, and no read left running.
    Windows::reset();
    pictureThreads().waitForDone();
    return 0;
}

// Peak memory with the map over a 40000 x 20000 JPEG, zoomed in to the picture's own pixels
// at its far corner, where a part costs the most to read: against the same run with no
// picture, plus the picture as held (an eighth of its size, 4 bytes a pixel) and the tiles'
// whole budget.
FIGURES(MapMemoryZoomed) {
    const QString here = scratch().path();
    const QString picture = hugeJpeg();
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const double heldKiB = 5000.0 * 2500 * 4 / 1024;
    const double budgetKiB = double(PictureLayer::kTilesMiB) * 1024;
    const int rounds = g_quick ? 2 : 5;
    std::vector<double> ours, floors, ratios;
    for (int round = 0; round < rounds; ++round) {
        const long without = peakKiBOf(here, self, {QStringLiteral("--zoomed-in")});
        const long with = peakKiBOf(here, self, {QStringLiteral("--zoomed-in"), picture});
        if (without < 0 || with < 0) {
            std::fprintf(stderr, "the map zoomed in over %s did not end well\n",
                         qPrintable(picture));
            return;
        }
        ours.push_back(double(with));
        floors.push_back(double(without) + heldKiB + budgetKiB);
        ratios.push_back(ours.back() / floors.back());
    }
    Figure figure{
        "peak memory with the map window over a 40000 x 20000 JPEG, zoomed in to its "
        "own pixels at its far corner",
        "the same with no picture, plus the picture as held (5000 x 2500) and the "
        "tiles' budget (256 MiB)",
        1.0};
    figure.unit = "KiB";
    record(std::move(figure), ours, floors, ratios);
}

FIGURES(Commands) {
    const QString here = scratch().path();
    scratchFile(QStringLiteral("a.dat"), sampleArea());
    scratchFile(QStringLiteral("b.dat"), sampleArea());
    QProcess dump;
    dump.setWorkingDirectory(here);
    dump.start(QStringLiteral(FRNTLINE),
               {QStringLiteral("dump"), QStringLiteral("--json"), QStringLiteral("a.dat")});
    dump.waitForFinished();
    scratchFile(QStringLiteral("a.json"), dump.readAllStandardOutput());
    const char* const started = "a program linking the same Qt libraries that exits";
    const struct {
        const char* what;
        QStringList args;
        const char* floor;
        QStringList floorArgs;
    } commands[] = {
        {"frntline dump", {"dump", "a.dat"}, started, {}},
        {"frntline dump --json", {"dump", "--json", "a.dat"}, started, {}},
        {"frntline check", {"check", "a.dat"}, started, {}},
        {"frntline diff", {"diff", "a.dat", "b.dat"}, started, {}},
        {"frntline build",
         {"build", "a.json", "built.dat"},
         "the same, then the POSIX save of 12000 bytes",
         {"--save", "floor.dat"}},
        {"frntline render (PNG)",
         {"render", "a.dat", "a.png"},
         "Qt Gui, the same segments, points and labels drawn, the PNG saved",
         {"--picture", "floor.png", "20", "29"}},
    };
    for (const auto& c : commands) {
        paired(
            {c.what, c.floor, 1.2}, processRuns(), [&] { runIn(here, FRNTLINE, c.args); },
            [&] { runIn(here, FLOOR_QT, c.floorArgs); });
    }
}

// ---- 6. scale: the open dialog in large directories, and check over many files

QString datDirectory(int files) {
    const QString path = scratch().filePath(QStringLiteral("dat-%1").arg(files));
    if (!QDir(path).exists()) {
        QDir().mkpath(path);
        for (int i = 0; i < files; ++i) {
            QFile(QStringLiteral("%1/front%2.dat").arg(path).arg(i, 6, 10, QChar(u'0')))
                .open(QIODevice::WriteOnly);
        }
    }
    return path;
}

// The floor of a listing: read the directory once with QDir, fill a shown plain list.
struct ListFloor {
    QListWidget list;
    ListFloor() {
        list.setUniformItemSizes(true);
        list.resize(160, 190);
        list.show();
    }
    void fill(const QString& path) {
        list.clear();
        list.addItems(QDir(path).entryList({QStringLiteral("*.dat")}, QDir::Files,
                                           QDir::Name | QDir::IgnoreCase));
        QApplication::processEvents();
    }
};

FIGURES(OpenDialog) {
    const QString before = QDir::currentPath();
    for (int files :
         g_quick ? std::vector<int>{1000, 10000} : std::vector<int>{1000, 10000, 100000}) {
        const QString path = datDirectory(files);
        ListFloor floor;
        QDir::setCurrent(path);  // the dialog starts in the working directory
        paired(
            {"show the open dialog in " + std::to_string(files) + " files",
             "QDir listing + shown uniform QListWidget", files == 100000 ? 1.5 : 0},
            1,
            [] {
                FileDialog dialog(FileDialogLayout::open(), nullptr);
                dialog.show();
                QApplication::processEvents();
            },
            [&] { floor.fill(path); });
        const QString empty = scratch().filePath(QStringLiteral("empty"));
        QDir().mkpath(empty);
        QDir::setCurrent(empty);
        FileDialog dialog(FileDialogLayout::open(), nullptr);
        dialog.show();
        QApplication::processEvents();
        paired(
            {"change into " + std::to_string(files) + " files",
             "QDir listing + shown uniform QListWidget", files == 100000 ? 1.5 : 0},
            1,
            [&] {
                dialog.Dir1()->setPath(path);
                QApplication::processEvents();
                dialog.Dir1()->setPath(empty);  // back out: an empty directory, nearly free
            },
            [&] {
                floor.fill(path);
                floor.list.clear();
            });
        QDir::setCurrent(before);
    }
}

FIGURES(CheckManyFiles) {
    const int count = g_quick ? 1000 : 10000;
    const QString folder = scratch().filePath(QStringLiteral("many-%1").arg(count));
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("f%1.dat").arg(i, 5, 10, QChar(u'0'));
        QFile f(folder + u'/' + names.back());
        if (!f.exists()) {
            f.open(QIODevice::WriteOnly);
            f.write(sampleArea());
        }
    }
    QStringList args{QStringLiteral("check"), QStringLiteral("--quiet")};
    args += names;
    paired(
        {"frntline check over " + std::to_string(count) + " files", "cat of the same files", 10}, 1,
        [&] { runIn(folder, FRNTLINE, args); }, [&] { runIn(folder, "cat", names); });
}

// ---- the report

std::string machine() {
    std::ifstream cpu("/proc/cpuinfo");
    std::string line, model = "unknown processor";
    while (std::getline(cpu, line)) {
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    utsname system{};
    ::uname(&system);
    std::ostringstream out;
    out << model << ", " << sysconf(_SC_NPROCESSORS_ONLN) << " cores, " << system.sysname << ' '
        << system.release << ", Qt " << qVersion();
    return out.str();
}

std::string table() {
    std::ostringstream out;
    out << "| Figure | Floor | Ours | Floor | Ratio (median) | Min | Max | Goal | |\n"
        << "|---|---|---:|---:|---:|---:|---:|---:|---|\n";
    char buffer[512];
    for (const Figure& f : g_figures) {
        const bool met = f.goalUs > 0 ? f.oursUs <= f.goalUs : f.goal <= 0 || f.ratio <= f.goal;
        const bool spread = f.goalUs <= 0 && f.goal > 0 && met && f.highest > f.goal;
        const QByteArray goal = f.goalUs > 0 ? "≤ " + QByteArray::number(f.goalUs) + " µs"
                                : f.goal > 0 ? QByteArray::number(f.goal, 'g', 3)
                                             : QByteArray("-");
        const bool judged = f.goal > 0 || f.goalUs > 0;
        std::snprintf(buffer, sizeof buffer,
                      "| %s | %s | %.1f %s | %.1f %s | %.2f | %.2f | %.2f | %s | %s |\n",
                      f.what.c_str(), f.floor.c_str(), f.oursUs, f.unit, f.floorUs, f.unit, f.ratio,
                      f.lowest, f.highest, goal.constData(),
                      !judged  ? ""
                      : !met   ? "**missed**"
                      : spread ? "met; its spread reaches past the goal"
                               : "met");
        out << buffer;
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::string markdown;
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            g_quick = true;
        } else if (std::strncmp(argv[i], "--markdown=", 11) == 0) {
            markdown = argv[i] + 11;
        } else {
            kept.push_back(argv[i]);
        }
    }
    int keptCount = int(kept.size());
    QApplication app(keptCount, kept.data());
    if (keptCount == 3 && std::strcmp(kept[1], "--save-once") == 0) {  // for counting system calls
        return FrontLineFile::save(fullTable(), QString::fromLocal8Bit(kept[2])) ? 0 : 1;
    }
    if (keptCount >= 2 && std::strcmp(kept[1], "--zoomed-in") == 0) {  // for its peak memory
        return zoomedIn(keptCount == 3 ? QString::fromLocal8Bit(kept[2]) : QString());
    }
    benchmark::Initialize(&keptCount, kept.data());
    benchmark::RunSpecifiedBenchmarks();

    const std::string report = table();
    std::printf("\n%s", report.c_str());
    if (!markdown.empty()) {
        std::ofstream out(markdown);
        char date[32];
        const std::time_t now = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
        out << "# Performance\n\n"
            << "Written by `scripts/bench" << (g_quick ? " --quick" : "") << "` on " << date
            << ", on " << machine() << "; release build, `QT_QPA_PLATFORM=offscreen`.\n\n"
            << "Each figure runs ours and its floor (the least code that does the same "
               "unavoidable work) in alternating rounds, 11 of them, in one process; the ratio "
               "is the median of the per-round ratios, with the smallest and largest. Goals are "
               "judged on the median; where the largest ratio passes the goal, the table says "
               "so.\n\n"
            << report << "\n";
        std::ifstream notes(NOTES);
        out << notes.rdbuf();
    }
    benchmark::Shutdown();
    return 0;
}
