/*
 * Turns byte offsets into places a reader can find, looks up members by key, and words kinds and
 * texts for messages.
 */
#include "frontline/JsonValue.h"

namespace Json {

LineColumn locate(QByteArrayView text, Position at) {
    LineColumn p;
    for (qsizetype i = 0; i < at.offset && i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((c & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
            // A two-byte "é" moves the column by one, as only its first byte counts.
            ++p.column;
        }
    }
    return p;
}

// Null when no member has the key, and for a value that is no object, whose members are empty. The
// pointer leads into members, so changing that vector can invalidate it.
const Member* Value::member(const QString& key) const {
    for (const Member& m : members) {
        if (m.key == key) {
            return &m;
        }
    }
    return nullptr;
}

QString Value::kindName(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return QStringLiteral("null");
        case Kind::Bool:
            return QStringLiteral("true or false");
        case Kind::Number:
            return QStringLiteral("a number");
        case Kind::String:
            return QStringLiteral("a string");
        case Kind::Array:
            return QStringLiteral("an array");
        case Kind::Object:
            return QStringLiteral("an object");
    }
    return {};
}

QString quoted(const QString& text) {
    QString shown = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            shown += u'\\';
            shown += c;
        } else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator) {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            shown += c;
        }
    }
    return shown + u'"';
}

}  // namespace Json
