// Feeds three inputs cut from one buffer to the merge as base, ours and theirs. The merge never
// fails; it ends as `merge` would with status 0 (no conflict) or 1 (conflicts), and a merge
// without conflicts keeps what the sides agree on: a line that one side left as it was is the
// other side's, a line both made the same is that line, and the points at the start and the end
// of a line that all three share stay at its start and its end.
//
// The buffer: two little-endian 16-bit lengths, then base and ours of those lengths (cut short
// where the buffer ends), then theirs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frontline/FileMerge.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LineDump.h"

namespace F = FrontLineFormat;

namespace {

using Points = std::vector<FrontPoint>;

// A line's points as a reader takes them.
Points pointsOf(const LineDump::ReadLines& read, int line) {
    Points points;
    for (int k = 0; k < read.count(line); ++k) {
        const FrontPoint& p = read.table.at(line, k);
        points.push_back({p.x, p.y, qint16(p.paint == 1 ? 1 : 0)});
    }
    return points;
}

// How many points at the front (or at the back) all three lines share.
std::size_t shared(const Points& a, const Points& b, const Points& c, bool back) {
    const std::size_t most = std::min({a.size(), b.size(), c.size()});
    std::size_t n = 0;
    const auto at = [back](const Points& p, std::size_t i) {
        return p[back ? p.size() - 1 - i : i];
    };
    while (n < most && at(a, n) == at(b, n) && at(a, n) == at(c, n)) {
        ++n;
    }
    return n;
}

bool holdsEnds(const Points& merged, const Points& base, const Points& ours, const Points& theirs) {
    const std::size_t front = shared(base, ours, theirs, false);
    // The back is counted on what is left behind the front, so that the two never overlap.
    const std::size_t back = std::min(shared(base, ours, theirs, true),
                                      std::min({base.size(), ours.size(), theirs.size()}) - front);
    if (merged.size() < front + back) {
        return false;
    }
    for (std::size_t i = 0; i < front; ++i) {
        if (merged[i] != base[i]) {
            return false;
        }
    }
    for (std::size_t i = 0; i < back; ++i) {
        if (merged[merged.size() - 1 - i] != base[base.size() - 1 - i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    std::size_t at = 4;
    QByteArray sides[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t length =
            i == 2 ? size - at
                   : std::min<std::size_t>(data[2 * i] | data[2 * i + 1] << 8, size - at);
        sides[i] = QByteArray(bytes + at, qsizetype(length));
        at += length;
    }
    const QByteArray& base = sides[0];
    const QByteArray& ours = sides[1];
    const QByteArray& theirs = sides[2];
    const FileMerge::Outcome outcome = FileMerge::merge(base, ours, theirs);
    const int status = outcome.conflicts.empty() ? 0 : 1;
    for (const FileMerge::Conflict& c : outcome.conflicts) {
        if (c.text().isEmpty()) {
            std::abort();
        }
    }
    if (status != 0) {
        return 0;
    }
    const QByteArray& merged = outcome.merged;
    if ((ours == base && merged != theirs) || (theirs == base && merged != ours) ||
        (ours == theirs && merged != ours)) {
        std::abort();
    }
    const bool files = !F::whyNotAFrontLineFile(base) && !F::whyNotAFrontLineFile(ours) &&
                       !F::whyNotAFrontLineFile(theirs);
    if (!files) {
        return 0;
    }
    if (merged.size() < F::kAreaBytes) {
        std::abort();
    }
    const LineDump::ReadLines read[] = {LineDump::read(base), LineDump::read(ours),
                                        LineDump::read(theirs), LineDump::read(merged)};
    for (int line = 0; line < F::kLines; ++line) {
        const auto bytesOf = [line](const QByteArray& file) {
            return file.mid(F::recordOffset(line, 0), F::kLineBytes);
        };
        if ((bytesOf(ours) == bytesOf(base) && bytesOf(merged) != bytesOf(theirs)) ||
            (bytesOf(theirs) == bytesOf(base) && bytesOf(merged) != bytesOf(ours))) {
            std::abort();  // a line that one side left as it was is the other side's
        }
        if (!holdsEnds(pointsOf(read[3], line), pointsOf(read[0], line), pointsOf(read[1], line),
                       pointsOf(read[2], line))) {
            std::abort();
        }
    }
    return 0;
}
