/*
 * Formats bytes in rows of 16, each with its offset in hexadecimal, the byte values and a text
 * column; empty input gives an empty result.
 */
#include "cli/HexDump.h"

namespace HexDump {

QByteArray lines(QByteArrayView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    QByteArray out;
    out.reserve((bytes.size() / 16 + 1) * 78);
    for (qsizetype start = 0; start < bytes.size(); start += 16) {
        const QByteArrayView row =
            bytes.sliced(start, std::min<qsizetype>(16, bytes.size() - start));
        out += QByteArray::number(start, 16).rightJustified(8, '0');
        out += ' ';
        for (qsizetype i = 0; i < 16; ++i) {
            out += i == 8 ? "  " : " ";
            if (i < row.size()) {
                // Unsigned, since a negative char would index outside kDigits; 0xAF gives 10 and
                // 15, hence "af".
                const auto byte = static_cast<unsigned char>(row[i]);
                out += kDigits[byte >> 4];
                out += kDigits[byte & 15];
            } else {
                // Pads a short last row so that its text column stays aligned.
                out += "  ";
            }
        }
        out += "  |";
        for (const char c : row) {
            out += c >= 0x20 && c < 0x7f ? c : '.';
        }
        out += "|\n";
    }
    return out;
}

}  // namespace HexDump
