#include <random>

#include <gtest/gtest.h>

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
        const int density = percent(random);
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

qint16 le16(const QByteArray& a, int at) {
    return static_cast<qint16>(quint8(a[at]) | (quint8(a[at + 1]) << 8));
}

}  // namespace

TEST(RecordProperty, RandomTablesFollowTheRecordRulesAndReadBack) {
    std::mt19937 random(20261222);
    const QByteArray endRecord = QByteArray(16, '\xff') + QByteArray(4, '\0');
    for (int round = 0; round < 3000; ++round) {
        const FrontLineTable table = randomTable(random);
        const QByteArray area = *F::encode(table);
        ASSERT_EQ(area.size(), F::kAreaBytes);
        const FrontLineTable back = *F::decode(area);
        for (int line = 0; line < F::kLines; ++line) {
            int ends = 0;
            bool beforeGap = true;
            for (int slot = 0; slot < F::kRecordsPerLine; ++slot) {
                const FrontPoint& p = table.at(line, slot);
                const QByteArray record =
                    area.mid(line * F::kLineBytes + slot * F::kRecordBytes, F::kRecordBytes);
                if (!p.isEmpty()) {
                    ASSERT_EQ(le16(record, 0), 0);
                    ASSERT_EQ(le16(record, 2), *UnitConversion::GridToFileX(p.x));
                    ASSERT_EQ(le16(record, 4), 0);
                    ASSERT_EQ(le16(record, 6), *UnitConversion::GridToFileY(p.y));
                    ASSERT_EQ(record.mid(8, 8), QByteArray(8, '\xff'));
                    ASSERT_EQ(le16(record, 16), p.paint);
                    ASSERT_EQ(le16(record, 18), 0);
                } else if (ends++ == 0) {
                    ASSERT_EQ(record, endRecord);
                    beforeGap = false;
                } else {
                    ASSERT_EQ(record, QByteArray(20, '\0'));
                }
                if (slot < F::kRecordsRead) {
                    ASSERT_EQ(back.at(line, slot), beforeGap ? p : FrontPoint{})
                        << "round " << round << " line " << line << " slot " << slot;
                }
            }
            ASSERT_EQ(ends == 0 ? 0 : 1, 1) << "every line has an end record";
        }
    }
}
