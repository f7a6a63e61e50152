#include "frontline/LineMerge.h"

#include <algorithm>

namespace LineMerge {

namespace {

// For each base point, the position of the same point in `side` by a longest common
// subsequence of the two, or -1 where the side changed it.
std::vector<int> matched(const Line& base, const Line& side) {
    const std::size_t n = base.size();
    const std::size_t m = side.size();
    // longest[i][j]: the longest common subsequence of base[i..] and side[j..].
    std::vector<std::vector<int>> longest(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            longest[i][j] = base[i] == side[j] ? longest[i + 1][j + 1] + 1
                                               : std::max(longest[i + 1][j], longest[i][j + 1]);
        }
    }
    std::vector<int> at(n, -1);
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (base[i] == side[j]) {
            at[i++] = int(j++);
        } else if (longest[i + 1][j] >= longest[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return at;
}

Line slice(const Line& line, int from, int to) {
    return Line(line.begin() + from, line.begin() + to);
}

}  // namespace

std::vector<Change> changes(const Line& a, const Line& b) {
    const std::vector<int> inB = matched(a, b);
    std::vector<Change> out;
    int i = 0;  // where a and b stand
    int j = 0;
    const int n = int(a.size());
    while (i < n || j < int(b.size())) {
        if (i < n && inB[std::size_t(i)] == j) {
            ++i, ++j;
            continue;
        }
        // Up to the next point of a that b keeps: what lies between changed.
        int next = i;
        while (next < n && inB[std::size_t(next)] < 0) {
            ++next;
        }
        const int nextB = next < n ? inB[std::size_t(next)] : int(b.size());
        out.push_back({i, next, j, nextB});
        i = next;
        j = nextB;
    }
    return out;
}

Outcome merge(const Line& base, const Line& ours, const Line& theirs) {
    return merge(base, ours, theirs, [](const Clash& clash) { return clash.ours; });
}

Outcome merge(const Line& base, const Line& ours, const Line& theirs,
              const std::function<Line(const Clash&)>& resolve) {
    const std::vector<int> inOurs = matched(base, ours);
    const std::vector<int> inTheirs = matched(base, theirs);
    const int n = int(base.size());
    Outcome out;
    int o = 0;  // where the base, ours and theirs stand
    int a = 0;
    int b = 0;
    while (o < n || a < int(ours.size()) || b < int(theirs.size())) {
        // A stable stretch: base points that both sides kept where they stand now.
        if (o < n && inOurs[o] == a && inTheirs[o] == b) {
            out.merged.push_back(base[o]);
            ++o, ++a, ++b;
            continue;
        }
        // Otherwise everything up to the next base point that both sides kept was changed by
        // one side or both.
        int next = o;
        while (next < n && (inOurs[next] < 0 || inTheirs[next] < 0)) {
            ++next;
        }
        const int nextOurs = next < n ? inOurs[next] : int(ours.size());
        const int nextTheirs = next < n ? inTheirs[next] : int(theirs.size());
        const Line was = slice(base, o, next);
        const Line mine = slice(ours, a, nextOurs);
        const Line yours = slice(theirs, b, nextTheirs);
        const Line* taken = nullptr;
        if (mine == was || mine == yours) {
            taken = &yours;
        } else if (yours == was) {
            taken = &mine;
        }
        if (taken) {
            out.merged.insert(out.merged.end(), taken->begin(), taken->end());
        } else {
            out.clashes.push_back({o, next, was, mine, yours});
            const Line resolved = resolve(out.clashes.back());
            out.merged.insert(out.merged.end(), resolved.begin(), resolved.end());
        }
        o = next;
        a = nextOurs;
        b = nextTheirs;
    }
    return out;
}

}  // namespace LineMerge
