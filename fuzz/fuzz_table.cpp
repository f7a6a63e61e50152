// Feeds arbitrary bytes to `build`'s JSON reader: either a refusal that names its line and
// column, or a table that `dump --json` writes back and that reads again to the same bytes.
#include <cstdint>
#include <cstdlib>

#include <QRegularExpression>

#include "cli/JsonLines.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/LineDump.h"

namespace F = FrontLineFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Result<FrontLineTable> table = JsonLines::parse(json, QStringLiteral("in.json"));
    if (!table) {
        static const QRegularExpression placed(QStringLiteral("^in\\.json:(\\d+):(\\d+): ."));
        const QRegularExpressionMatch m = placed.match(table.error());
        if (!m.hasMatch() || m.captured(1).toLongLong() > json.count('\n') + 1 ||
            m.captured(2).toLongLong() > json.size() + 1) {
            std::abort();  // a refusal without its place, or a place outside the text
        }
        return 0;
    }
    const auto area = F::encode(*table);
    if (!area) {
        std::abort();  // the reader let through a point the file cannot hold
    }
    const QByteArray dumped = LineDump::json(LineDump::read(*area)).toUtf8();
    const Result<FrontLineTable> again = JsonLines::parse(dumped, QStringLiteral("dump.json"));
    if (!again) {
        std::abort();
    }
    const auto rewritten = F::encode(*again);
    if (!rewritten || *rewritten != *area) {
        std::abort();
    }
    return 0;
}
