#include "picture/PictureTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <unordered_map>

#include <QRectF>

namespace PictureTrace {

namespace {

// The map area, in grid units.
const QRectF kMapArea(0, 0, 640, 320);

// For a chamfer distance that only measures.
void nothing(std::size_t /*from*/, std::size_t /*to*/) {}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb rgbOf(QRgb c) {
    return {qRed(c), qGreen(c), qBlue(c)};
}

int dot(Rgb a, Rgb b) {
    return a.r * b.r + a.g * b.g + a.b * b.b;
}

Rgb minus(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}

// The picture's pixels, row by row, as 32-bit RGB.
class Pixels {
  public:
    explicit Pixels(const QImage& image)
        : m_image(image.convertToFormat(QImage::Format_RGB32)),
          m_bits(reinterpret_cast<const QRgb*>(m_image.constBits())),
          m_stride(m_image.bytesPerLine() / 4),
          m_width(m_image.width()),
          m_height(m_image.height()) {}
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    Rgb at(int x, int y) const { return rgbOf(m_bits[std::ptrdiff_t(y) * m_stride + x]); }
    const QRgb* row(int y) const { return m_bits + std::ptrdiff_t(y) * m_stride; }

    // Each channel's median over the square of `radius` around a pixel, inside the picture.
    Rgb medianAround(QPoint p, int radius) const {
        std::array<std::vector<int>, 3> channels;
        for (int y = p.y() - radius; y <= p.y() + radius; ++y) {
            for (int x = p.x() - radius; x <= p.x() + radius; ++x) {
                if (contains(x, y)) {
                    const Rgb c = at(x, y);
                    channels[0].push_back(c.r);
                    channels[1].push_back(c.g);
                    channels[2].push_back(c.b);
                }
            }
        }
        std::array<int, 3> median{};
        for (std::size_t i = 0; i < 3; ++i) {
            std::vector<int>& v = channels[i];
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
            median[i] = v[v.size() / 2];
        }
        return {median[0], median[1], median[2]};
    }

  private:
    QImage m_image;
    const QRgb* m_bits;
    std::ptrdiff_t m_stride;
    int m_width;
    int m_height;
};

QString placeText(QPointF at) {
    return QStringLiteral("%1, %2").arg(QString::number(at.x(), 'g', 6),
                                        QString::number(at.y(), 'g', 6));
}

// The pixel under a place in grid units, or why there is none.
Result<QPoint> pixelOf(const Pixels& pixels, const QTransform& toGrid, QPointF at) {
    bool invertible = false;
    const QPointF p = toGrid.inverted(&invertible).map(at);
    const int x = int(std::floor(p.x()));
    const int y = int(std::floor(p.y()));
    if (!invertible || !std::isfinite(p.x()) || !std::isfinite(p.y()) || !pixels.contains(x, y)) {
        return failed(QStringLiteral("%1 lies outside the picture").arg(placeText(at)));
    }
    return QPoint(x, y);
}

// The pixels under two clicks.
using Clicks = std::pair<QPoint, QPoint>;
Result<Clicks> clicked(const Pixels& pixels, const QTransform& toGrid, QPointF first,
                       QPointF second) {
    const Result<QPoint> a = pixelOf(pixels, toGrid, first);
    const Result<QPoint> b = pixelOf(pixels, toGrid, second);
    if (!a || !b) {
        return failed(!a ? a.error() : b.error());
    }
    return Clicks{*a, *b};
}

double length(const std::vector<QPointF>& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    }
    return total;
}

// Where the segment from `inside` to `outside` leaves the map area.
QPointF exitOf(QPointF inside, QPointF outside) {
    double t = 1;
    const QPointF d = outside - inside;
    const auto limit = [&](double from, double by, double low, double high) {
        if (by > 0 && from + by * t > high) {
            t = (high - from) / by;
        } else if (by < 0 && from + by * t < low) {
            t = (low - from) / by;
        }
    };
    limit(inside.x(), d.x(), kMapArea.left(), kMapArea.right());
    limit(inside.y(), d.y(), kMapArea.top(), kMapArea.bottom());
    return inside + t * d;
}

// The longest stretch of a front that lies inside the map area, cut where it leaves it; a closed
// front that lies inside whole stays closed.
std::vector<QPointF> cutToMapArea(std::vector<QPointF> front, bool closed) {
    const auto inside = [](QPointF p) { return kMapArea.contains(p); };
    if (closed) {
        const auto out = std::find_if_not(front.begin(), front.end(), inside);
        if (out == front.end()) {
            front.push_back(front.front());
            return front;
        }
        std::rotate(front.begin(), out, front.end());
        front.push_back(front.front());
    }
    std::vector<QPointF> longest;
    std::vector<QPointF> run;
    const auto endRun = [&] {
        if (length(run) > length(longest)) {
            longest = run;
        }
        run.clear();
    };
    for (std::size_t i = 0; i < front.size(); ++i) {
        const QPointF p = front[i];
        const bool in = inside(p);
        if (in && run.empty() && i > 0) {
            run.push_back(exitOf(p, front[i - 1]));
        }
        if (in) {
            run.push_back(p);
        } else if (!run.empty()) {
            run.push_back(exitOf(front[i - 1], p));
            endRun();
        }
    }
    endRun();
    return longest;
}

// The front in grid units, from its end nearer `start`; a closed one from its point nearest it.
std::vector<QPointF> placed(const std::vector<QPointF>& pixels, bool closed,
                            const QTransform& toGrid, QPointF start) {
    std::vector<QPointF> grid;
    grid.reserve(pixels.size());
    for (const QPointF& p : pixels) {
        grid.push_back(toGrid.map(p));
    }
    const auto away = [&](QPointF p) { return std::hypot(p.x() - start.x(), p.y() - start.y()); };
    if (closed && !grid.empty()) {
        const auto nearest = std::min_element(
            grid.begin(), grid.end(), [&](QPointF a, QPointF b) { return away(a) < away(b); });
        std::rotate(grid.begin(), nearest, grid.end());
    }
    grid = cutToMapArea(std::move(grid), closed);
    if (!closed && grid.size() > 1 && away(grid.back()) < away(grid.front())) {
        std::reverse(grid.begin(), grid.end());
    }
    return grid;
}

// Two regions of the picture, each the pixels of one colour that hang together with a click:
// every pixel is classed by the colour it lies nearest between the two (or neither), the
// pixels of neither that lie thinly between them split between them, then each region filled
// from its click.
class Regions {
  public:
    enum : std::uint8_t { kNeither = 0, kFirst = 1, kSecond = 2 };
    static constexpr std::uint8_t kKind = 3;
    // A pixel whose colour is one of the two or a blend of them, whatever region it ends in.
    static constexpr std::uint8_t kBlend = 4;
    // A pixel of neither that lies too far from both to be a gap between them (a sea).
    static constexpr std::uint8_t kApart = 8;
    // A pixel of one of the two colours, not a blend of them.
    static constexpr std::uint8_t kPure = 16;

    Regions(const Pixels& pixels, Rgb first, Rgb second)
        : m_pixels(pixels),
          m_width(pixels.width()),
          m_height(pixels.height()),
          m_first(first),
          m_axis(minus(second, first)),
          m_length2(dot(m_axis, m_axis)),
          m_class(std::size_t(m_width) * std::size_t(m_height)),
          m_filled(m_class.size(), 0) {
        classify();
        keepTrueBlends();
        // Specks of neither (noise) given to the regions around them; then slivers that pass
        // for a region (a river's bank, its colours mixed by compression) given up; then a
        // river, a label, a sliver given to the regions around them.
        fillSpecks();
        // A picture of the two colours alone (the most common kind) is done.
        if (std::any_of(m_class.begin(), m_class.end(),
                        [](std::uint8_t c) { return (c & kKind) == kNeither; })) {
            widenThirdColours(std::max(3, std::max(m_width, m_height) / 320));
            openRegions(std::max(3, std::max(m_width, m_height) / 256));
            spread(3 * std::max(16, std::max(m_width, m_height) / 64));
        }
    }

    // The region of `kind` that holds `p`, or a pixel of that kind next to it.
    bool fillFrom(QPoint p, std::uint8_t kind) {
        for (int r = 0; r <= 2; ++r) {
            for (int y = p.y() - r; y <= p.y() + r; ++y) {
                for (int x = p.x() - r; x <= p.x() + r; ++x) {
                    if (m_pixels.contains(x, y) && (m_class[index(x, y)] & kKind) == kind) {
                        fill(x, y, kind);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // The boundary between the two regions filled, as chains of places in pixels, each its
    // own: open (ending where a region ends) or closed.
    struct Chain {
        std::vector<QPointF> points;
        bool closed = false;
    };
    // Only where the picture shows it: where the boundary runs through what was given to the
    // regions (a river, a label), it is broken, for joined() to bridge.
    std::vector<Chain> boundary() const;

  private:
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(m_width) + x; }
    void classify();
    // A colour between the two is a blend of them only where both lie pure beside it, at the
    // edge between them; elsewhere it is a blend of one with a third colour (a river's bank)
    // that would pass for the other region, and it is neither.
    void keepTrueBlends();
    // The pixels within `reach` of a third colour (a river, a label, what noise left of them)
    // are neither too: their colours are blends with it, and some pass for the other region.
    void widenThirdColours(int reach);
    // Of each region, what a disc of `radius` pixels inside it cannot reach is given up.
    void openRegions(int radius);
    // A two-pass chamfer distance (3 a step, 4 a diagonal, capped at 255) from the pixels for
    // which `source` holds, taking only steps for which `through` holds; `taken(from, to)`
    // hears of each step that brings a pixel nearer.
    template <class Source, class Through, class Taken>
    std::vector<std::uint8_t> chamfer(Source source, Through through, Taken taken) const;
    // Each pixel of neither given the region of the nearest classed pixel within `reach` (in
    // thirds of a pixel), a two-pass chamfer distance; those beyond it are apart for good.
    void spread(int reach);
    // A small patch of neither (noise, compression): the region around it.
    void fillSpecks();
    void fill(int x, int y, std::uint8_t kind);
    // How far a pixel's colour lies from the first colour towards the second (0 to 1), the
    // neighbourhood's mean, against noise and compression.
    double shade(int x, int y) const;
    double ownShade(int x, int y) const;

    const Pixels& m_pixels;
    int m_width;
    int m_height;
    Rgb m_first;
    Rgb m_axis;
    std::int64_t m_length2;
    std::vector<std::uint8_t> m_class;   // kNeither, kFirst, kSecond; kBlend
    std::vector<std::uint8_t> m_filled;  // 0, or the region (kFirst, kSecond) it was filled into
};

void Regions::classify() {
    // A colour belongs to a region when it lies near the segment between the two colours, so
    // that the blend of an antialiased edge belongs to one: within a third of the two's
    // distance. No farther, and a blend with a third colour (a river's bank) would pass for the
    // other region's; a noisy pixel that misses is given to the region around it.
    const std::int64_t l2 = m_length2;
    const std::int64_t near = l2 * l2;  // |v|² l2 - (v·a)² against l2² / 9, times 9
    for (int y = 0; y < m_height; ++y) {
        const QRgb* row = m_pixels.row(y);
        std::uint8_t* out = &m_class[index(0, y)];
        for (int x = 0; x < m_width; ++x) {
            const Rgb v = minus(rgbOf(row[x]), m_first);
            const std::int64_t along = dot(v, m_axis);
            const std::int64_t vv = dot(v, v);
            std::uint8_t kind = kNeither;
            if (along <= 0) {
                kind = vv * 9 <= l2 ? kFirst | kPure : kNeither;
            } else if (along >= l2) {
                const Rgb w = minus(v, m_axis);
                kind = std::int64_t(dot(w, w)) * 9 <= l2 ? kSecond | kPure : kNeither;
            } else if ((vv * l2 - along * along) * 9 <= near) {
                // Within a quarter of either end, pure; between them, a blend.
                kind = along * 2 < l2 ? kFirst : kSecond;
                if (along * 4 < l2 || along * 4 > 3 * l2) {
                    kind |= kPure;
                }
            }
            out[x] = kind == kNeither ? kind : kind | kBlend;
        }
    }
}

void Regions::keepTrueBlends() {
    constexpr int kBeside = 2;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = index(x, y);
            if ((m_class[i] & kKind) == kNeither || (m_class[i] & kPure) != 0) {
                continue;
            }
            bool first = false;
            bool second = false;
            for (int yy = std::max(0, y - kBeside); yy <= std::min(m_height - 1, y + kBeside);
                 ++yy) {
                for (int xx = std::max(0, x - kBeside); xx <= std::min(m_width - 1, x + kBeside);
                     ++xx) {
                    const std::uint8_t c = m_class[index(xx, yy)];
                    first = first || c == (kFirst | kBlend | kPure);
                    second = second || c == (kSecond | kBlend | kPure);
                }
            }
            if (!first || !second) {
                m_class[i] = kNeither;
            }
        }
    }
}

template <class Source, class Through, class Taken>
std::vector<std::uint8_t> Regions::chamfer(Source source, Through through, Taken taken) const {
    std::vector<std::uint8_t> d(m_class.size(), 255);
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (source(i)) {
            d[i] = 0;
        }
    }
    const auto take = [&](std::size_t i, int x, int y, int step) {
        if (x >= 0 && x < m_width && y >= 0 && y < m_height) {
            const std::size_t from = index(x, y);
            if (d[from] + step < d[i] && through(from, i)) {
                d[i] = std::uint8_t(d[from] + step);
                taken(from, i);
            }
        }
    };
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = index(x, y);
            if (d[i] != 0) {
                take(i, x - 1, y, 3);
                take(i, x - 1, y - 1, 4);
                take(i, x, y - 1, 3);
                take(i, x + 1, y - 1, 4);
            }
        }
    }
    for (int y = m_height - 1; y >= 0; --y) {
        for (int x = m_width - 1; x >= 0; --x) {
            const std::size_t i = index(x, y);
            if (d[i] != 0) {
                take(i, x + 1, y, 3);
                take(i, x + 1, y + 1, 4);
                take(i, x, y + 1, 3);
                take(i, x - 1, y + 1, 4);
            }
        }
    }
    return d;
}

void Regions::widenThirdColours(int reach) {
    const std::vector<std::uint8_t> away =
        chamfer([&](std::size_t i) { return (m_class[i] & kKind) == kNeither; },
                [](std::size_t, std::size_t) { return true; }, nothing);
    for (std::size_t i = 0; i < m_class.size(); ++i) {
        if (away[i] > 0 && away[i] <= 3 * reach) {
            m_class[i] = kNeither;
        }
    }
}

void Regions::openRegions(int radius) {
    const auto kind = [&](std::size_t i) { return m_class[i] & kKind; };
    const auto w = std::size_t(m_width);
    // How far each pixel lies inside its region: from the pixels beside one of another kind.
    const std::vector<std::uint8_t> inside = chamfer(
        [&](std::size_t i) {
            const std::size_t x = i % w;
            return kind(i) == kNeither || (x + 1 < w && kind(i + 1) != kind(i)) ||
                   (x > 0 && kind(i - 1) != kind(i)) ||
                   (i + w < m_class.size() && kind(i + w) != kind(i)) ||
                   (i >= w && kind(i - w) != kind(i));
        },
        [&](std::size_t from, std::size_t to) { return kind(from) == kind(to); }, nothing);
    // The cores, deep enough for the disc, grown back by as much within their own region.
    const int deep = 3 * radius;
    const std::vector<std::uint8_t> fromCore =
        chamfer([&](std::size_t i) { return kind(i) != kNeither && inside[i] >= deep; },
                [&](std::size_t from, std::size_t to) { return kind(from) == kind(to); }, nothing);
    // What the disc cannot reach is given up only beside a third colour: a sliver between a
    // region and a river, not the tip of a region that the picture's edge cuts off.
    // Across the sliver: within two radii of a third colour. (The specks of noise are gone.)
    const std::vector<std::uint8_t> fromNeither =
        chamfer([&](std::size_t i) { return kind(i) == kNeither; },
                [](std::size_t, std::size_t) { return true; }, nothing);
    const auto besideNeither = [&](int x, int y) {
        return fromNeither[index(x, y)] <= 3 * 2 * radius;
    };
    std::vector<std::size_t> given;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = index(x, y);
            if (kind(i) != kNeither && fromCore[i] > deep && besideNeither(x, y)) {
                given.push_back(i);
            }
        }
    }
    for (const std::size_t i : given) {
        m_class[i] = kNeither;
    }
}

void Regions::fillSpecks() {
    // Each patch of neither, eight pixels joined; one of fewer than kSpeck pixels becomes the
    // region most of the pixels around it are.
    constexpr std::size_t kSpeck = 64;
    std::vector<bool> looked(m_class.size(), false);
    std::vector<std::size_t> patch;
    std::vector<std::size_t> todo;
    const auto w = std::size_t(m_width);
    for (std::size_t start = 0; start < m_class.size(); ++start) {
        if ((m_class[start] & kKind) != kNeither || looked[start]) {
            continue;
        }
        patch.clear();
        todo.assign(1, start);
        looked[start] = true;
        std::size_t size = 0;
        std::array<int, 3> around{};
        while (!todo.empty()) {
            const std::size_t i = todo.back();
            todo.pop_back();
            if (++size < kSpeck) {
                patch.push_back(i);
            }
            const int x = int(i % w);
            const int y = int(i / w);
            for (int yy = std::max(0, y - 1); yy <= std::min(m_height - 1, y + 1); ++yy) {
                for (int xx = std::max(0, x - 1); xx <= std::min(m_width - 1, x + 1); ++xx) {
                    const std::size_t j = index(xx, yy);
                    const int kind = m_class[j] & kKind;
                    if (kind != kNeither) {
                        ++around[std::size_t(kind)];
                    } else if (!looked[j]) {
                        looked[j] = true;
                        todo.push_back(j);
                    }
                }
            }
        }
        if (size < kSpeck) {
            const std::uint8_t kind = around[kFirst] >= around[kSecond] ? kFirst : kSecond;
            for (const std::size_t i : patch) {
                m_class[i] |= kind;
            }
        }
    }
}

void Regions::spread(int reach) {
    const std::vector<std::uint8_t> gap =
        chamfer([&](std::size_t i) { return (m_class[i] & (kKind | kApart)) != 0; },
                [](std::size_t, std::size_t) { return true; },
                [&](std::size_t from, std::size_t to) {
                    m_class[to] = std::uint8_t((m_class[to] & kBlend) | (m_class[from] & kKind));
                });
    for (std::size_t i = 0; i < m_class.size(); ++i) {
        if (gap[i] > reach) {
            m_class[i] = std::uint8_t((m_class[i] & kBlend) | kApart);
        }
    }
}

void Regions::fill(int x0, int y0, std::uint8_t kind) {
    // Line by line: each run of the row filled at once, the runs above and below it queued.
    std::vector<QPoint> todo{{x0, y0}};
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        const std::uint8_t* classes = &m_class[index(0, p.y())];
        std::uint8_t* filled = &m_filled[index(0, p.y())];
        const auto open = [&](int x) { return (classes[x] & kKind) == kind && filled[x] == 0; };
        if (!open(p.x())) {
            continue;
        }
        int left = p.x();
        int right = p.x();
        while (left > 0 && open(left - 1)) {
            --left;
        }
        while (right + 1 < m_width && open(right + 1)) {
            ++right;
        }
        std::fill(filled + left, filled + right + 1, kind);
        for (const int y : {p.y() - 1, p.y() + 1}) {
            if (y < 0 || y >= m_height) {
                continue;
            }
            const std::uint8_t* nextClasses = &m_class[index(0, y)];
            const std::uint8_t* nextFilled = &m_filled[index(0, y)];
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool o = (nextClasses[x] & kKind) == kind && nextFilled[x] == 0;
                if (o && !inRun) {
                    todo.emplace_back(x, y);
                }
                inRun = o;
            }
        }
    }
}

double Regions::ownShade(int x, int y) const {
    const std::size_t i = index(x, y);
    if ((m_class[i] & kBlend) == 0) {  // a river's or a label's: wholly the region given it
        return m_filled[i] == kSecond ? 1.0 : 0.0;
    }
    const Rgb v = minus(m_pixels.at(x, y), m_first);
    return std::clamp(double(dot(v, m_axis)) / double(m_length2), 0.0, 1.0);
}

double Regions::shade(int x, int y) const {
    double sum = 0;
    int count = 0;
    for (int yy = y - 1; yy <= y + 1; ++yy) {
        for (int xx = x - 1; xx <= x + 1; ++xx) {
            if (m_pixels.contains(xx, yy) && m_filled[index(xx, yy)] != 0) {
                sum += ownShade(xx, yy);
                ++count;
            }
        }
    }
    return sum / count;
}

std::vector<Regions::Chain> Regions::boundary() const {
    // Marching squares over the cells between four pixels' centres, both regions among the
    // corners and nothing else: which edges the boundary crosses is the regions' to say, where
    // along an edge it crosses is the shades'.
    struct Node {
        QPointF at;
        std::array<std::int64_t, 2> next{-1, -1};
        int links = 0;
        bool seen = false;
        bool shown = false;  // a pixel of its edge has one of the two colours, or a blend
    };
    std::unordered_map<std::int64_t, Node> nodes;
    const auto horizontal = [&](int x, int y) { return 2 * std::int64_t(index(x, y)); };
    const auto vertical = [&](int x, int y) { return 2 * std::int64_t(index(x, y)) + 1; };
    const auto crossing = [&](std::int64_t key, QPoint a, QPoint b) {
        auto [it, made] = nodes.try_emplace(key);
        if (made) {
            // From the first region's side to the second's, where the shade passes one half.
            const bool aFirst = m_filled[index(a.x(), a.y())] == kFirst;
            const QPoint from = aFirst ? a : b;
            const QPoint to = aFirst ? b : a;
            const double s0 = shade(from.x(), from.y());
            const double s1 = shade(to.x(), to.y());
            const double f = s0 < 0.5 && s1 > 0.5 ? (0.5 - s0) / (s1 - s0) : 0.5;
            it->second.at = QPointF(from) + f * QPointF(to - from) + QPointF(0.5, 0.5);
            it->second.shown =
                ((m_class[index(a.x(), a.y())] | m_class[index(b.x(), b.y())]) & kBlend) != 0;
        }
    };
    const auto link = [&](std::int64_t a, std::int64_t b) {
        Node& na = nodes[a];
        Node& nb = nodes[b];
        if (na.links < 2 && nb.links < 2) {
            na.next[std::size_t(na.links++)] = b;
            nb.next[std::size_t(nb.links++)] = a;
        }
    };
    for (int y = 0; y + 1 < m_height; ++y) {
        const std::uint8_t* top = &m_filled[index(0, y)];
        const std::uint8_t* bottom = &m_filled[index(0, y + 1)];
        for (int x = 0; x + 1 < m_width; ++x) {
            const std::array<std::uint8_t, 4> c{top[x], top[x + 1], bottom[x + 1], bottom[x]};
            if (c[0] == 0 || c[1] == 0 || c[2] == 0 || c[3] == 0 ||
                (c[0] == c[1] && c[1] == c[2] && c[2] == c[3])) {
                continue;
            }
            // The edges: top (corners 0-1), right (1-2), bottom (3-2), left (0-3).
            const std::array<std::int64_t, 4> key{horizontal(x, y), vertical(x + 1, y),
                                                  horizontal(x, y + 1), vertical(x, y)};
            const std::array<std::pair<QPoint, QPoint>, 4> ends{
                std::pair{QPoint(x, y), QPoint(x + 1, y)},
                std::pair{QPoint(x + 1, y), QPoint(x + 1, y + 1)},
                std::pair{QPoint(x, y + 1), QPoint(x + 1, y + 1)},
                std::pair{QPoint(x, y), QPoint(x, y + 1)}};
            const std::array<bool, 4> crossed{c[0] != c[1], c[1] != c[2], c[3] != c[2],
                                              c[0] != c[3]};
            std::vector<int> edges;
            for (int e = 0; e < 4; ++e) {
                if (crossed[std::size_t(e)]) {
                    crossing(key[std::size_t(e)], ends[std::size_t(e)].first,
                             ends[std::size_t(e)].second);
                    edges.push_back(e);
                }
            }
            if (edges.size() == 2) {
                link(key[std::size_t(edges[0])], key[std::size_t(edges[1])]);
            } else if (edges.size() == 4) {
                // A saddle: the middle's shade says which two corners it joins.
                const double middle =
                    (shade(x, y) + shade(x + 1, y) + shade(x + 1, y + 1) + shade(x, y + 1)) / 4;
                const bool middleSecond = middle > 0.5;
                if (middleSecond == (c[0] == kSecond)) {
                    link(key[0], key[1]);  // corners 0 and 2 joined: cut off 1 and 3
                    link(key[2], key[3]);
                } else {
                    link(key[3], key[0]);
                    link(key[1], key[2]);
                }
            }
        }
    }
    std::vector<Chain> chains;
    // Each chain of nodes walked from an end (or anywhere, when it is closed), then cut into
    // the stretches that the picture shows.
    const auto walk = [&](std::int64_t start) {
        std::vector<const Node*> walked;
        bool closed = false;
        std::int64_t before = -1;
        for (std::int64_t at = start; at != -1;) {
            Node& node = nodes[at];
            node.seen = true;
            walked.push_back(&node);
            std::int64_t next = -1;
            for (int i = 0; i < node.links; ++i) {
                const std::int64_t to = node.next[std::size_t(i)];
                if (to != before && !nodes[to].seen) {
                    next = to;
                    break;
                }
                if (to == start && to != before && walked.size() > 2) {
                    closed = true;
                }
            }
            before = at;
            at = next;
        }
        const auto hidden =
            std::find_if(walked.begin(), walked.end(), [](const Node* n) { return !n->shown; });
        if (closed && hidden == walked.end()) {
            Chain chain{{}, true};
            for (const Node* n : walked) {
                chain.points.push_back(n->at);
            }
            chains.push_back(std::move(chain));
            return;
        }
        if (closed) {
            std::rotate(walked.begin(), hidden, walked.end());
            walked.push_back(walked.front());
        }
        Chain run;
        for (const Node* n : walked) {
            if (n->shown) {
                run.points.push_back(n->at);
            } else if (!run.points.empty()) {
                chains.push_back(std::move(run));
                run = {};
            }
        }
        if (!run.points.empty()) {
            chains.push_back(std::move(run));
        }
    };
    for (auto& [key, node] : nodes) {
        if (!node.seen && node.links == 1) {
            walk(key);
        }
    }
    for (auto& [key, node] : nodes) {
        if (!node.seen) {
            walk(key);
        }
    }
    return chains;
}

// Open chains whose ends lie within `gap` pixels of each other made one, the nearest first: a
// boundary broken where the picture does not show it (under a label, across a river).
std::vector<Regions::Chain> joined(std::vector<Regions::Chain> chains, int gap) {
    const auto apart = [](QPointF a, QPointF b) {
        return std::hypot(a.x() - b.x(), a.y() - b.y());
    };
    for (;;) {
        double nearest = gap;
        std::size_t bestI = 0;
        std::size_t bestJ = 0;
        bool iAtFront = false;
        bool jAtFront = false;
        for (std::size_t i = 0; i < chains.size(); ++i) {
            for (std::size_t j = i + 1; j < chains.size(); ++j) {
                if (chains[i].closed || chains[j].closed) {
                    continue;
                }
                for (const bool fi : {false, true}) {
                    for (const bool fj : {false, true}) {
                        const std::vector<QPointF>& a = chains[i].points;
                        const std::vector<QPointF>& b = chains[j].points;
                        const double d =
                            apart(fi ? a.front() : a.back(), fj ? b.front() : b.back());
                        if (d < nearest) {
                            nearest = d;
                            bestI = i;
                            bestJ = j;
                            iAtFront = fi;
                            jAtFront = fj;
                        }
                    }
                }
            }
        }
        if (nearest >= gap) {
            return chains;
        }
        std::vector<QPointF>& a = chains[bestI].points;
        std::vector<QPointF>& b = chains[bestJ].points;
        if (iAtFront) {
            std::reverse(a.begin(), a.end());
        }
        if (!jAtFront) {
            std::reverse(b.begin(), b.end());
        }
        // Bridged by a curve that leaves a's end and meets b's start in their own directions:
        // what lies under a label most likely goes on as the boundary around it does.
        const auto direction = [](const std::vector<QPointF>& points, bool fromEnd) {
            constexpr double kBack = 8;  // pixels back along the chain
            const QPointF end = fromEnd ? points.back() : points.front();
            QPointF from = end;
            for (std::size_t k = 0; k < points.size(); ++k) {
                from = points[fromEnd ? points.size() - 1 - k : k];
                if (std::hypot(from.x() - end.x(), from.y() - end.y()) >= kBack) {
                    break;
                }
            }
            const QPointF d = fromEnd ? end - from : from - end;
            const double l = std::hypot(d.x(), d.y());
            return l > 0 ? d / l : QPointF();
        };
        const QPointF p0 = a.back();
        const QPointF p3 = b.front();
        const double reach = std::hypot(p3.x() - p0.x(), p3.y() - p0.y()) / 3;
        const QPointF p1 = p0 + reach * direction(a, true);
        const QPointF p2 = p3 - reach * direction(b, false);
        constexpr int kSteps = 16;
        for (int k = 1; k < kSteps; ++k) {
            const double t = double(k) / kSteps;
            const double u = 1 - t;
            a.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
        a.insert(a.end(), b.begin(), b.end());
        chains.erase(chains.begin() + std::ptrdiff_t(bestJ));
    }
}

// The pixels of a drawn line: those whose colour lies nearer the line's than halfway to the
// picture's around it; how much of a pixel the line covers, for finding its middle.
class Stroke {
  public:
    Stroke(const Pixels& pixels, Rgb line, Rgb around)
        : m_pixels(pixels),
          m_line(line),
          m_contrast2(std::max(1, dot(minus(around, line), minus(around, line)))) {}

    // 1 on the line's own colour, 0 at the colour around it or farther.
    double cover(int x, int y) const {
        const Rgb v = minus(m_pixels.at(x, y), m_line);
        return std::max(0.0, 1.0 - std::sqrt(double(dot(v, v)) / double(m_contrast2)));
    }
    bool on(int x, int y) const { return cover(x, y) > 0.5; }

  private:
    const Pixels& m_pixels;
    Rgb m_line;
    int m_contrast2;
};

// The cheapest way between two pixels over the picture: a step along the line costs its
// length, more near the line's edges so that the way keeps to its middle; a step off it costs
// twelve times as much, so that the way crosses a gap (a dash's, a label's) straight rather than
// leaving the line. A* with the straight distance as its guess.
std::vector<QPoint> cheapestWay(const Pixels& pixels, const Stroke& stroke, QPoint from,
                                QPoint to) {
    const int w = pixels.width();
    const int h = pixels.height();
    const std::size_t n = std::size_t(w) * std::size_t(h);
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    std::vector<std::uint8_t> came(n, 255);  // the step that reached a pixel
    constexpr std::array<int, 8> dx{1, 1, 0, -1, -1, -1, 0, 1};
    constexpr std::array<int, 8> dy{0, 1, 1, 1, 0, -1, -1, -1};
    const auto index = [w](int x, int y) { return std::size_t(y) * std::size_t(w) + x; };
    const auto guess = [&](int x, int y) {
        return float(std::hypot(double(x - to.x()), double(y - to.y())));
    };
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[index(from.x(), from.y())] = 0;
    open.emplace(guess(from.x(), from.y()), index(from.x(), from.y()));
    const std::size_t goal = index(to.x(), to.y());
    while (!open.empty()) {
        const auto [f, i] = open.top();
        open.pop();
        if (i == goal) {
            break;
        }
        const int x = int(i % std::size_t(w));
        const int y = int(i / std::size_t(w));
        if (f > cost[i] + guess(x, y) + 1e-3F) {
            continue;  // reached more cheaply since
        }
        for (std::size_t d = 0; d < 8; ++d) {
            const int nx = x + dx[d];
            const int ny = y + dy[d];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                continue;
            }
            const double c = stroke.cover(nx, ny);
            const double weight = c > 0.5 ? 1.0 + 2.0 * (1.0 - c) : 12.0;
            const float next = cost[i] + float(weight * ((d % 2) ? M_SQRT2 : 1.0));
            const std::size_t j = index(nx, ny);
            if (next < cost[j]) {
                cost[j] = next;
                came[j] = std::uint8_t(d);
                open.emplace(next + guess(nx, ny), j);
            }
        }
    }
    std::vector<QPoint> way;
    for (std::size_t i = goal; came[i] != 255 || i == index(from.x(), from.y());) {
        const int x = int(i % std::size_t(w));
        const int y = int(i / std::size_t(w));
        way.emplace_back(x, y);
        if (came[i] == 255) {
            break;
        }
        i = index(x - dx[came[i]], y - dy[came[i]]);
    }
    std::reverse(way.begin(), way.end());
    return way;
}

// The way's pixels moved to the line's middle across it, where the line is as wide there as
// along most of it (not where another line crosses it, nor in a gap).
std::vector<QPointF> centred(const Pixels& pixels, const Stroke& stroke,
                             const std::vector<QPoint>& way) {
    constexpr int kLook = 3;  // the way's pixels before and after that give its direction
    constexpr int kWidest = 40;
    std::vector<QPointF> out;
    std::vector<double> widths;
    std::vector<std::optional<QPointF>> middles;
    for (std::size_t i = 0; i < way.size(); ++i) {
        const QPoint a = way[i >= kLook ? i - kLook : 0];
        const QPoint b = way[std::min(way.size() - 1, i + kLook)];
        const QPointF along(b - a);
        const double l = std::hypot(along.x(), along.y());
        const QPointF p = QPointF(way[i]) + QPointF(0.5, 0.5);
        middles.emplace_back();
        widths.push_back(0);
        if (l == 0 || !stroke.on(way[i].x(), way[i].y())) {
            continue;
        }
        const QPointF across(-along.y() / l, along.x() / l);
        double weight = 0;
        double offset = 0;
        int reach = 0;
        for (const int side : {-1, 1}) {
            for (int s = side == 1 ? 0 : 1; s <= kWidest; ++s) {
                const QPointF q = p + double(side * s) * across;
                const int qx = int(std::floor(q.x()));
                const int qy = int(std::floor(q.y()));
                if (!pixels.contains(qx, qy) || (s > 0 && stroke.cover(qx, qy) == 0)) {
                    break;
                }
                const double c = stroke.cover(qx, qy);
                weight += c;
                offset += c * side * s;
                reach = std::max(reach, s);
            }
        }
        widths.back() = weight;
        if (weight > 0 && reach < kWidest) {
            middles.back() = p + (offset / weight) * across;
        }
    }
    std::vector<double> sorted;
    for (const double width : widths) {
        if (width > 0) {
            sorted.push_back(width);
        }
    }
    double usual = 0;
    if (!sorted.empty()) {
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                         sorted.end());
        usual = sorted[sorted.size() / 2];
    }
    for (std::size_t i = 0; i < way.size(); ++i) {
        const bool usualWidth = widths[i] > 0 && widths[i] <= 1.5 * usual + 1;
        out.push_back(usualWidth && middles[i] ? *middles[i] : QPointF(way[i]) + QPointF(0.5, 0.5));
    }
    return out;
}

// The pixel near `p` most on the line, within a few pixels; none when no pixel there is.
std::optional<QPoint> onTheLine(const Pixels& pixels, const Stroke& stroke, QPoint p) {
    constexpr int kNear = 6;
    std::optional<QPoint> best;
    double bestCover = 0.5;
    double bestAway = 0;
    for (int y = p.y() - kNear; y <= p.y() + kNear; ++y) {
        for (int x = p.x() - kNear; x <= p.x() + kNear; ++x) {
            if (!pixels.contains(x, y)) {
                continue;
            }
            const double c = stroke.cover(x, y);
            const double away = std::hypot(double(x - p.x()), double(y - p.y()));
            if (away <= kNear && c > 0.5 &&
                (!best || away < bestAway - 0.5 || (away <= bestAway + 0.5 && c > bestCover))) {
                best = QPoint(x, y);
                bestCover = c;
                bestAway = away;
            }
        }
    }
    return best;
}

// Colours closer than this are one region's, however its printing or scan varies.
bool alike(Rgb a, Rgb b) {
    constexpr int kApart = 40;
    return dot(minus(a, b), minus(a, b)) < kApart * kApart;
}

Result<std::vector<QPointF>> betweenAt(const Pixels& pixels, const QTransform& toGrid,
                                       QPointF first, QPointF second, const Clicks& clicks) {
    const auto& [a, b] = clicks;
    const Rgb ca = pixels.medianAround(a, 2);
    const Rgb cb = pixels.medianAround(b, 2);
    if (alike(ca, cb)) {
        return failed(QStringLiteral("%1 and %2 lie in one region: the picture has the same "
                                     "colour at both")
                          .arg(placeText(first), placeText(second)));
    }
    Regions regions(pixels, ca, cb);
    if (!regions.fillFrom(a, Regions::kFirst)) {
        return failed(QStringLiteral("no region of one colour lies at %1").arg(placeText(first)));
    }
    if (!regions.fillFrom(b, Regions::kSecond)) {
        return failed(QStringLiteral("no region of one colour lies at %1").arg(placeText(second)));
    }
    std::vector<Regions::Chain> chains =
        joined(regions.boundary(), std::max(8, std::max(pixels.width(), pixels.height()) / 8));
    std::vector<QPointF> longest;
    double longestLength = 0;
    for (const Regions::Chain& chain : chains) {
        std::vector<QPointF> front = placed(chain.points, chain.closed, toGrid, first);
        if (const double l = length(front); l > longestLength) {
            longest = std::move(front);
            longestLength = l;
        }
    }
    if (longest.size() < 2) {
        return failed(QStringLiteral("no boundary was found between the regions at %1 and %2 "
                                     "inside the map area")
                          .arg(placeText(first), placeText(second)));
    }
    return longest;
}

Result<std::vector<QPointF>> alongAt(const Pixels& pixels, const QTransform& toGrid, QPointF first,
                                     QPointF second, const Clicks& clicks) {
    const auto& [a, b] = clicks;
    // What lies around the first click is mostly the ground the line is drawn on; the line is
    // the colour near the click that differs most from it.
    constexpr int kGround = 20;
    constexpr int kNear = 4;
    constexpr int kContrast = 40;
    const Rgb ground = pixels.medianAround(a, kGround);
    QPoint most = a;
    int mostApart = -1;
    for (int y = a.y() - kNear; y <= a.y() + kNear; ++y) {
        for (int x = a.x() - kNear; x <= a.x() + kNear; ++x) {
            if (pixels.contains(x, y)) {
                const Rgb v = minus(pixels.at(x, y), ground);
                if (dot(v, v) > mostApart) {
                    mostApart = dot(v, v);
                    most = QPoint(x, y);
                }
            }
        }
    }
    const Rgb line = pixels.medianAround(most, 1);
    if (dot(minus(line, ground), minus(line, ground)) < kContrast * kContrast) {
        return failed(QStringLiteral("no line is drawn at %1").arg(placeText(first)));
    }
    const Stroke stroke(pixels, line, ground);
    const std::optional<QPoint> from = onTheLine(pixels, stroke, a);
    const std::optional<QPoint> to = onTheLine(pixels, stroke, b);
    if (!from || !to) {
        return failed(
            QStringLiteral("no line is drawn at %1").arg(placeText(!from ? first : second)));
    }
    if (*from == *to) {
        return failed(QStringLiteral("%1 and %2 are one place on the line")
                          .arg(placeText(first), placeText(second)));
    }
    const std::vector<QPoint> way = cheapestWay(pixels, stroke, *from, *to);
    std::vector<QPointF> front = placed(centred(pixels, stroke, way), false, toGrid, first);
    if (front.size() < 2) {
        return failed(QStringLiteral("the line from %1 to %2 lies outside the map area")
                          .arg(placeText(first), placeText(second)));
    }
    return front;
}

}  // namespace

Result<std::vector<QPointF>> between(const QImage& image, const QTransform& toGrid, QPointF first,
                                     QPointF second) {
    const Pixels pixels(image);
    const Result<Clicks> clicks = clicked(pixels, toGrid, first, second);
    return clicks ? betweenAt(pixels, toGrid, first, second, *clicks) : failed(clicks.error());
}

Result<std::vector<QPointF>> along(const QImage& image, const QTransform& toGrid, QPointF first,
                                   QPointF second) {
    const Pixels pixels(image);
    const Result<Clicks> clicks = clicked(pixels, toGrid, first, second);
    return clicks ? alongAt(pixels, toGrid, first, second, *clicks) : failed(clicks.error());
}

Result<std::vector<QPointF>> either(const QImage& image, const QTransform& toGrid, QPointF first,
                                    QPointF second) {
    const Pixels pixels(image);
    const Result<Clicks> clicks = clicked(pixels, toGrid, first, second);
    if (!clicks) {
        return failed(clicks.error());
    }
    if (!alike(pixels.medianAround(clicks->first, 1), pixels.medianAround(clicks->second, 1))) {
        return betweenAt(pixels, toGrid, first, second, *clicks);
    }
    Result<std::vector<QPointF>> line = alongAt(pixels, toGrid, first, second, *clicks);
    if (!line && line.error().startsWith(QLatin1String("no line is drawn"))) {
        // Meant as two regions, most likely.
        return failed(QStringLiteral("%1 and %2 lie in one region: the picture has the same "
                                     "colour at both, and no line is drawn there")
                          .arg(placeText(first), placeText(second)));
    }
    return line;
}

}  // namespace PictureTrace
