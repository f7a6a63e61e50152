// Feeds arbitrary bytes to `apply` as a patch of a fixed file: either a refusal, or a record
// area that differs from the file's exactly where the patch says. What the patch says is read
// apart, by the library's own document reader.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/LineDump.h"
#include "cli/PointPatch.h"
#include "frontline/FrontLineFormat.h"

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
