/*
 * Encodes random tables and checks the bytes of every record, then what a reader gets back from
 * them. The expected bytes come from RawRecord, which does not use the encoder, so that a mistake
 * there cannot hide itself. In each line the first empty slot becomes the end record and later
 * empty slots become zeros, while points behind the gap are still written though decode drops
 * them.
 */
#include <algorithm>
#include <array>
#include <random>

#include <gtest/gtest.h>

#include "RawRecord.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/UnitConversion.h"

namespace F = FrontLineFormat;

namespace {

// A random table whose points all fit the file, with gaps (empty slots) now and then and now
// and then a point behind a gap.
FrontLineTable randomTable(std::mt19937& random) {
    std::uniform_int_distribution<int> gridX(UnitConversion::kMinGridXToFile,
                                             UnitConversion::kMaxGridXToFile);
    std::uniform_int_distribution<int> gridY(UnitConversion::kMinGridYToFile,
                                             UnitConversion::kMaxGridYToFile);
    std::uniform_int_distribution<int> percent(0, 99);
    FrontLineTable table;
    for (int line = 0; line < F::kLines; ++line) {
        // Drawn once a line, so that lines range from empty (density 0 skips every slot) to nearly
        // full.
        const int density = percent(random);
        // Slot 29, the last of the 30 records, is never filled, so each line has room for its end
        // record.
        for (int slot = 0; slot < 29; ++slot) {
            if (percent(random) >= density) {
                continue;
            }
            FrontPoint& p = table.at(line, slot);
            p.x = static_cast<qint16>(percent(random) < 5 ? 0 : gridX(random));
            p.y = static_cast<qint16>(gridY(random));
            p.paint = static_cast<qint16>(percent(random) % 2);
        }
    }
    return table;
}

}  // namespace

TEST(RecordProperty, RandomTablesFollowTheRecordRulesAndReadBack) {
    std::mt19937 random(20261222);
    const QByteArray endRecord = RawRecord::end();
    for (int round = 0; round < 3000; ++round) {
        const FrontLineTable table = randomTable(random);
        // Can be dereferenced because randomTable draws only coordinates within the file's limits.
        const QByteArray area = *F::encode(table);
        ASSERT_EQ(area.size(), F::kAreaBytes);
        const FrontLineTable back = *F::decode(area);
        const std::array<int, F::kLines> read = F::pointsRead(area);
        for (int line = 0; line < F::kLines; ++line) {
            // With points in slots 0, 1 and 3, slot 2 holds the end record, slot 3 its point and
            // slot 4 onwards zeros; reading back gives slots 0 and 1 alone, and a count of 2.
            int ends = 0;
            int firstEmpty = -1;
            bool beforeGap = true;
            for (int slot = 0; slot < F::kRecordsPerLine; ++slot) {
                const FrontPoint& p = table.at(line, slot);
                const QByteArray record = recordAt(area, line, slot);
                if (!p.isEmpty()) {
                    const RawRecord fields = RawRecord::of(record);
                    ASSERT_EQ(fields.xLow, 0);
                    ASSERT_EQ(fields.x, *UnitConversion::GridToFileX(p.x));
                    ASSERT_EQ(fields.yLow, 0);
                    ASSERT_EQ(fields.y, *UnitConversion::GridToFileY(p.y));
                    ASSERT_EQ(fields.fixed1, -1);
                    ASSERT_EQ(fields.fixed2, -1);
                    ASSERT_EQ(fields.paintLow, p.paint);
                    ASSERT_EQ(fields.paintHigh, 0);
                } else if (ends++ == 0) {
                    ASSERT_EQ(record, endRecord);
                    beforeGap = false;
                    // Always set by the end of the line, since slot 29 is empty; a line full up to
                    // slot 28 gives 29.
                    firstEmpty = slot;
                } else {
                    ASSERT_EQ(record, RawRecord::blank());
                }
                if (slot < F::kRecordsRead) {
                    ASSERT_EQ(back.at(line, slot), beforeGap ? p : FrontPoint{})
                        << "round " << round << " line " << line << " slot " << slot;
                }
            }
            // A reader takes the points before the end record, and no more than 29.
            ASSERT_EQ(read[line], std::min(firstEmpty, F::kRecordsRead))
                << "round " << round << " line " << line;
        }
    }
}
