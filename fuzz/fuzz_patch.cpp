// Feeds arbitrary bytes to `apply` as a patch of a fixed file: either a refusal, or a record
// area that differs from the file's exactly where the patch says. What the patch says is read
// apart, by the library's own document reader. The bytes also change the file, and the patch
// that `diff --json` makes of that change must apply.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/PointPatch.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LineDump.h"

namespace F = FrontLineFormat;

namespace {

// Three lines of the file hold points, one is full; the rest is empty.
QByteArray fixedArea() {
    FrontLineTable table;
    for (int slot = 0; slot < 5; ++slot) {
        table.at(0, slot) = {qint16(10 * slot + 1), qint16(20 * slot + 3), qint16(slot % 2)};
    }
    for (int slot = 0; slot < F::kRecordsRead; ++slot) {
        table.at(1, slot) = {qint16(-100 + slot), qint16(7 * slot + 1), 1};
    }
    table.at(19, 0) = {-8032, 8511, 1};
    return *F::encode(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QByteArray file = fixedArea();
    const QByteArray patch(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The same bytes as changes to the file: the patch made from it to them applies to it and
    // gives them exactly, whatever records they break or lines they grow, shorten or end.
    QByteArray changed = file;
    // A few bytes, so that the run stays quick: each changed record is a change of its own.
    const std::size_t few = std::min<std::size_t>(size, 16);
    for (std::size_t i = 0; i < few; ++i) {
        changed[qsizetype(i * 7919 % F::kAreaBytes)] ^= char(data[size - 1 - i]);
    }
    const Result<QByteArray> remade =
        PointPatch::apply(PointPatch::make(file, changed).json, QStringLiteral("made.json"), file);
    if (!remade || *remade != changed) {
        std::abort();
    }
    // And as edits to the file's lines, written as the editor writes them: their patch needs no
    // records, since apply writes points as the editor does.
    FrontLineTable table = *F::decode(file);
    for (std::size_t i = 0; i + 3 < std::min<std::size_t>(size, 64); i += 4) {
        const int line = data[i] % F::kLines;
        int count = 0;
        while (count < F::kRecordsRead && !table.at(line, count).isEmpty()) {
            ++count;
        }
        const qint16 x = qint16(data[i + 2] - 128);
        const qint16 y = qint16(data[i + 3] + 1);
        switch (data[i + 1] % 3) {
            case 0:  // a point moved
                if (count > 0) {
                    table.at(line, data[i + 2] % count).y = y;
                }
                break;
            case 1:  // the line ended earlier
                for (int slot = data[i + 2] % (count + 1); slot < count; ++slot) {
                    table.at(line, slot) = {};
                }
                break;
            default:  // a point appended
                if (count < F::kRecordsRead) {
                    table.at(line, count) = {x, y, qint16(data[i + 1] & 1)};
                }
        }
    }
    const QByteArray edited = *F::encode(table);
    const PointPatch::Made made = PointPatch::make(file, edited);
    const nlohmann::json madeSays = nlohmann::json::parse(made.json.begin(), made.json.end());
    const Result<QByteArray> reapplied =
        PointPatch::apply(made.json, QStringLiteral("m.json"), file);
    if (!madeSays.at("records").empty() || !reapplied || *reapplied != edited) {
        std::abort();
    }
    const Result<QByteArray> applied = PointPatch::apply(patch, QStringLiteral("p.json"), file);
    if (!applied) {
        if (applied.error().isEmpty()) {
            std::abort();
        }
        return 0;
    }
    if (applied->size() != file.size()) {
        std::abort();
    }
    // An accepted patch is JSON of the shape {"points": [...], "records": [...]}.
    const nlohmann::json said = nlohmann::json::parse(patch.begin(), patch.end());
    std::set<int> named;  // offsets of the records the patch names
    const LineDump::ReadLines before = LineDump::read(file);
    const LineDump::ReadLines after = LineDump::read(*applied);
    for (const nlohmann::json& p : said.at("points")) {
        const int line = p.at("line").get<int>() - 1;
        const int point = p.at("point").get<int>() - 1;
        named.insert(F::recordOffset(line, point));
        // A line that grows or shrinks has its end record moved: from the shorter count to the
        // longer, the records are the writer's.
        const int shorter = std::min(before.count(line), after.count(line));
        const int longer = std::max(before.count(line), after.count(line));
        for (int r = shorter; r <= longer && shorter != longer; ++r) {
            named.insert(F::recordOffset(line, r));
        }
        const nlohmann::json& now = p.at("new");
        if (now.is_null() ? after.count(line) > point : after.count(line) <= point) {
            std::abort();
        }
        if (!now.is_null()) {
            const FrontPoint& got = after.table.at(line, point);
            if (got.x != now.at("x").get<int>() || got.y != now.at("y").get<int>() ||
                (got.paint == 1) != now.at("visible").get<bool>()) {
                std::abort();
            }
        }
    }
    for (const nlohmann::json& r : said.at("records")) {
        const int offset = F::recordOffset(r.at("line").get<int>() - 1, r.at("record").get<int>());
        named.insert(offset);
        const QByteArray bytes =
            QByteArray::fromHex(QByteArray::fromStdString(r.at("new").get<std::string>()));
        if (applied->mid(offset, F::kRecordBytes) != bytes) {
            std::abort();
        }
    }
    for (int offset = 0; offset < F::kAreaBytes; offset += F::kRecordBytes) {
        if (!named.count(offset) &&
            applied->mid(offset, F::kRecordBytes) != file.mid(offset, F::kRecordBytes)) {
            std::abort();  // a record the patch does not name has changed
        }
    }
    return 0;
}
