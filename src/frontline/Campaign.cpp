/*
 * Finds the files that belong with a given one: those of the same name, in any letter case, in the
 * folders beneath the parent of its own folder. The search gathers candidates level by level,
 * keeps those that FrontLineFile recognises, and sorts them by folder names in natural order, so
 * that a folder "2" precedes "10". The given file is in the result whatever happens, alone when
 * the search cannot reach it. The comparison helpers hold no state and build on one another, from
 * runs of characters up to whole folder paths.
 */
#include "frontline/Campaign.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "frontline/FrontLineFile.h"

namespace Campaign {

namespace {

// ASCII digits only: compareNumbers relies on character order being number order, and digits of
// other scripts compare as text.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The run of digits or of other characters that starts at `at`.
QStringView runAt(QStringView text, qsizetype at) {
    // Needs `at` inside the text; the run then holds at least one character, so naturalCompare
    // always advances.
    const bool digits = isDigit(text[at]);
    qsizetype end = at;
    while (end < text.size() && isDigit(text[end]) == digits) {
        ++end;
    }
    return text.mid(at, end - at);
}

// -1, 0 or 1 for two runs of digits, by the numbers they write (of any length).
int compareNumbers(QStringView a, QStringView b) {
    // One digit stays, so "000" becomes "0" and equals it. Nothing is converted to an integer, so
    // long numbers cannot overflow.
    while (a.size() > 1 && a.front() == u'0') {
        a = a.mid(1);
    }
    while (b.size() > 1 && b.front() == u'0') {
        b = b.mid(1);
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int naturalCompare(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView x = runAt(a, i);
        const QStringView y = runAt(b, j);
        int order = 0;
        if (isDigit(x.front()) && isDigit(y.front())) {
            order = compareNumbers(x, y);
        } else {
            order = x.compare(y, Qt::CaseInsensitive);
            order = order < 0 ? -1 : order > 0 ? 1 : 0;
        }
        if (order != 0) {
            return order;
        }
        // Equal runs may differ in length, as "007" and "7" do, so each side advances by its own.
        i += x.size();
        j += y.size();
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;  // the shorter first
    }
    return 0;
}

// By the folders from the parent down, each pair of names in natural order.
bool folderLess(const QStringList& a, const QStringList& b) {
    for (qsizetype k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (const int order = naturalCompare(a[k], b[k]); order != 0) {
            return order < 0;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    // Paths equal in natural order, such as "Map1" and "map01", still get a fixed order here.
    return a.join(u'/') < b.join(u'/');
}

}  // namespace

// Falls back to plain text order on a tie, so only identical texts are equivalent.
bool naturalLess(QStringView a, QStringView b) {
    const int order = naturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

QString nameOf(const QString& file) {
    const QFileInfo info(file);
    const QString folder = info.absoluteDir().dirName();
    return folder.isEmpty() ? info.fileName() : folder;
}

std::vector<QString> of(const QString& file) {
    const QFileInfo info(file);
    const QDir folder = info.absoluteDir();
    QDir parent = folder;
    if (!parent.cdUp() || parent.absolutePath() == folder.absolutePath()) {
        return {file};
    }
    const QString name = info.fileName();
    struct Found {
        QStringList folders;  // from the parent down
        QString path;
    };
    std::vector<Found> found;
    bool fileFound = false;
    // Breadth first, to the depth set, never through a link to a folder (a loop, or another
    // tree altogether).
    std::vector<std::pair<QString, QStringList>> level{{parent.absolutePath(), {}}};
    int looked = 0;
    for (int depth = 1; depth <= kDepth && !level.empty() && looked < kMostFolders; ++depth) {
        std::vector<std::pair<QString, QStringList>> next;
        for (const auto& [path, names] : level) {
            const QFileInfoList entries = QDir(path).entryInfoList(
                QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
            for (const QFileInfo& entry : entries) {
                // The count runs across all levels. Past the limit, folders already queued are
                // still listed but add nothing, and the depth loop then ends.
                if (++looked > kMostFolders) {
                    break;
                }
                QStringList below = names;
                below << entry.fileName();
                const QDir inside(entry.absoluteFilePath());
                for (const QString& candidate : inside.entryList(QDir::Files | QDir::Hidden)) {
                    if (candidate.compare(name, Qt::CaseInsensitive) != 0) {
                        continue;
                    }
                    const QString at = inside.absoluteFilePath(candidate);
                    // The given file counts even if isFrontLineFile would reject it, and keeps the
                    // spelling the caller passed.
                    const bool isFile = QFileInfo(at) == info;
                    if (isFile || FrontLineFile::isFrontLineFile(at)) {
                        found.push_back({below, isFile ? file : at});
                        fileFound = fileFound || isFile;
                    }
                }
                next.emplace_back(entry.absoluteFilePath(), below);
            }
        }
        level = std::move(next);
    }
    if (!fileFound) {
        return {file};  // its folder lies deeper than the search, or is a link
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return folderLess(a.folders, b.folders);
    });
    std::vector<QString> out;
    out.reserve(found.size());
    for (const Found& f : found) {
        out.push_back(f.path);
    }
    return out;
}

}  // namespace Campaign
