// Feeds arbitrary bytes to the record reader, and checks that what it reads writes and reads
// back the same: the points before each line's first empty slot.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontline/FrontLineFormat.h"
#include "frontline/UnitConversion.h"

namespace F = FrontLineFormat;

namespace {

// Checked apart from the encoder: whether any point's coordinates leave the file's range.
bool holdsUnsavablePoint(const FrontLineTable& table) {
    for (int line = 0; line < F::kLines; ++line) {
        for (int slot = 0; slot < F::kRecordsPerLine; ++slot) {
            const FrontPoint& p = table.at(line, slot);
            if (!p.isEmpty() &&
                (!UnitConversion::GridToFileX(p.x) || !UnitConversion::GridToFileY(p.y))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (bool(F::decode(raw)) != (size >= std::size_t(F::kAreaBytes))) {
        std::abort();
    }
    // Short inputs are padded with zeros so that every input reaches the reader.
    QByteArray area(F::kAreaBytes, '\0');
    std::memcpy(area.data(), data, std::min<std::size_t>(size, F::kAreaBytes));
    const FrontLineTable table = *F::decode(area);

    const auto written = F::encode(table);
    if (!written) {
        if (!holdsUnsavablePoint(table)) {
            std::abort();  // encode refused a table that holds nothing unsavable
        }
        return 0;
    }
    FrontLineTable expected = table;
    for (int line = 0; line < F::kLines; ++line) {
        bool gap = false;
        for (int slot = 0; slot < FrontLineTable::kPointSlots; ++slot) {
            gap = gap || expected.at(line, slot).isEmpty();
            if (gap) {
                expected.at(line, slot) = FrontPoint{};
            }
        }
    }
    if (!(*F::decode(*written) == expected)) {
        std::abort();
    }
    return 0;
}
