#include "frontline/FileName.h"

namespace FileName {

namespace {

constexpr char16_t kKeptFirst = 0xDC80;
constexpr char16_t kKeptLast = 0xDCFF;

// A kept byte: a unit of the range that is no low half of a surrogate pair (a pair's low half
// can fall in the same range, after its high half).
bool isKept(const QString& text, qsizetype i) {
    const char16_t c = text.at(i).unicode();
    return c >= kKeptFirst && c <= kKeptLast && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

// The length of the valid UTF-8 sequence that starts at `at`, and its code point; 0 when the
// bytes there are no valid sequence (overlong, a surrogate, beyond U+10FFFF, cut short).
int sequence(QByteArrayView bytes, qsizetype at, char32_t* codePoint) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *codePoint = value;
    return length;
}

}  // namespace

QString decode(QByteArrayView bytes) {
    if (bytes.isValidUtf8()) {
        return QString::fromUtf8(bytes);  // nearly every name, at Qt's speed
    }
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        const int length = sequence(bytes, at, &codePoint);
        if (length == 0) {
            text += QChar(char16_t(kKeptFirst + (static_cast<unsigned char>(bytes[at]) - 0x80)));
            ++at;
            continue;
        }
        text += QString::fromUcs4(&codePoint, 1);
        at += length;
    }
    return text;
}

QByteArray encode(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;  // of the run of ordinary text not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (isKept(name, i)) {
            bytes += QStringView(name).sliced(start, i - start).toUtf8();
            bytes += char(0x80 + (c - kKeptFirst));
            start = i + 1;
        }
    }
    bytes += QStringView(name).sliced(start).toUtf8();
    return bytes;
}

QString shown(const QString& name) {
    QString text = name;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isKept(name, i)) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

bool hasKeptBytes(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isKept(name, i)) {
            return true;
        }
    }
    return false;
}

int keptByteAt(const QString& name, qsizetype i) {
    return isKept(name, i) ? 0x80 + (name.at(i).unicode() - kKeptFirst) : -1;
}

}  // namespace FileName
