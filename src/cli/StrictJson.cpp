/*
 * Turns JSON text into a tree of values, each value and key carrying the byte offset where it
 * starts. parse() first checks the text as a whole, then hands it to a Reader, which goes through
 * it once by recursive descent, its functions sharing one read offset and one count of values. The
 * first error stops the reading and is passed up through the Results unchanged. Duplicate keys,
 * deep nesting, too many values and numbers outside a double's range are refused. Errors hold only
 * an offset; locate() turns it into a line and column.
 */
#include "cli/StrictJson.h"

#include <charconv>
#include <climits>

#include <QSet>

namespace StrictJson {

namespace {

// Bounds the recursion, and so the stack, whatever the input. The outermost value is at depth 0;
// one at depth 32 is still read and one at 33 is refused.
constexpr int kMaxDepth = 32;
// The number of stored members from which duplicate keys are looked up in a hash set and no longer
// one by one.
constexpr std::size_t kSmallObject = 16;
// A front-line file needs fewer than 2,400 values (20 lines of 29 points of three); the bound
// keeps the tree of any input in a few megabytes, where a value for every two bytes of a 16 MiB
// input would take gigabytes.
constexpr qsizetype kMaxValues = 65536;

// Good for one document, as the offset and the count are never reset. Each parse function starts
// with m_at on the first character of its construct and, on success, leaves it just behind the
// last one; skipping blanks is up to the caller.
class Reader {
  public:
    explicit Reader(QByteArrayView text) : m_text(text) {}

    Result<Value, Error> document() {
        skipBlanks();
        Result<Value, Error> value = parseValue(0);
        if (!value) {
            return value;
        }
        skipBlanks();
        // Exactly one value is allowed: "1 2" is refused at the 2.
        if (m_at < m_text.size()) {
            return fail(QStringLiteral("unexpected text after the end of the JSON"));
        }
        return value;
    }

  private:
    // Reports the place m_at stands at, so a caller that has read past the fault must move m_at
    // back first, as parseNumber and the unknown escape do.
    Failed<Error> fail(const QString& message) const { return failed(Error{position(), message}); }

    Position position() const { return Position{m_at}; }

    bool atEnd() const { return m_at >= m_text.size(); }
    // The zero byte at the end matches no JSON character, so callers can compare without a bounds
    // check. A real zero byte in the text looks the same; where the difference matters, atEnd()
    // decides.
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }

    void skipBlanks() {
        // These four are the only blanks JSON has; a form feed or a no-break space is left
        // standing and refused by whoever reads next.
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
            ++m_at;
        }
    }

    // Moves on only when the word matches. It looks at no more than the word itself: in "nullx"
    // the x stays and is refused by the caller.
    bool literal(const char* word) {
        const QByteArrayView w(word);
        if (m_text.sliced(m_at).startsWith(w)) {
            m_at += w.size();
            return true;
        }
        return false;
    }

    Result<Value, Error> parseValue(int depth) {
        if (depth > kMaxDepth) {
            return fail(QStringLiteral("the JSON is nested more than %1 deep").arg(kMaxDepth));
        }
        // Arrays and objects count as well as what they hold, keys do not: [1, 2] makes three.
        if (++m_values > kMaxValues) {
            return fail(QStringLiteral("the JSON holds more than %1 values, far more than any "
                                       "front-line file needs")
                            .arg(kMaxValues));
        }
        Value value;
        // Taken before anything is consumed; the value is then moved into the parse functions so
        // that they keep this place.
        value.at = position();
        switch (peek()) {
            case '{':
                return parseObject(std::move(value), depth);
            case '[':
                return parseArray(std::move(value), depth);
            case '"': {
                Result<QString, Error> text = parseString();
                if (!text) {
                    return failed(text.error());
                }
                value.kind = Value::Kind::String;
                value.string = *std::move(text);
                return value;
            }
            default:
                break;
        }
        if (literal("true")) {
            value.kind = Value::Kind::Bool;
            value.boolean = true;
            return value;
        }
        // Only the kind is set here, and nothing at all for null below: both rely on what a fresh
        // Value holds.
        if (literal("false")) {
            value.kind = Value::Kind::Bool;
            return value;
        }
        if (literal("null")) {
            return value;
        }
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
            return parseNumber(std::move(value));
        }
        return atEnd() ? fail(QStringLiteral("the JSON ends where a value should be"))
                       : fail(QStringLiteral("a value was expected here"));
    }

    // The grammar is checked by hand and only then is the span converted, since from_chars by
    // itself also takes forms JSON forbids, such as "inf", "01" or "1.". It ignores the locale, so
    // the decimal point is always a dot.
    Result<Value, Error> parseNumber(Value value) {
        const qsizetype start = m_at;
        const auto digits = [this] {
            const qsizetype from = m_at;
            while (!atEnd() && peek() >= '0' && peek() <= '9') {
                ++m_at;
            }
            return m_at - from;
        };
        if (peek() == '-') {
            ++m_at;
        }
        // A leading zero stands alone: "0.5" goes on to its point, while in "01" the number ends
        // after the 0 and the caller refuses the 1.
        if (peek() == '0') {
            ++m_at;
        } else if (digits() == 0) {
            return fail(QStringLiteral("a number needs digits"));
        }
        if (peek() == '.') {
            ++m_at;
            if (digits() == 0) {
                return fail(QStringLiteral("a number needs digits after its decimal point"));
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-') {
                ++m_at;
            }
            if (digits() == 0) {
                return fail(QStringLiteral("a number needs digits in its exponent"));
            }
        }
        const char* first = m_text.data() + start;
        const auto [end, error] = std::from_chars(first, m_text.data() + m_at, value.number);
        if (error != std::errc() || end != m_text.data() + m_at) {
            // from_chars gives the same error for both ends of the range, so the exponent tells
            // them apart: 1e400 gives 400, too large; 1e-400 gives -400, too small.
            const bool small = decimalExponent(m_text.sliced(start, m_at - start)) < 0;
            m_at = start;
            return fail(small ? QStringLiteral("a number too small to read")
                              : QStringLiteral("a number too large to read"));
        }
        value.kind = Value::Kind::Number;
        return value;
    }

    // The power of ten of a number's first significant digit (1.5e3: 3, 0.002: -3), for a
    // number that does not fit a double.
    static long long decimalExponent(QByteArrayView number) {
        qsizetype at = number.startsWith('-') ? 1 : 0;
        // Starts at -1 so that the first significant digit before the point brings it to 0. For
        // 1.5e3 the 1 gives 0, the 5 changes nothing and the written 3 is added: 3. For 0.002 the
        // zero before the point changes nothing, the two behind it give -3 and the 2 leaves it
        // there.
        long long exponent = -1;
        bool significant = false;
        bool fraction = false;
        for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
            if (number[at] == '.') {
                fraction = true;
            } else if (!significant && number[at] == '0') {
                exponent -= fraction ? 1 : 0;
            } else if (!significant) {
                significant = true;
                exponent += fraction ? 0 : 1;
            } else if (!fraction) {
                ++exponent;
            }
        }
        long long written = 0;
        if (at < number.size()) {
            const char* from = number.data() + at + 1;
            // from_chars takes a minus sign but not a plus.
            from += *from == '+' ? 1 : 0;
            const auto [end, error] = std::from_chars(from, number.data() + number.size(), written);
            if (error == std::errc::result_out_of_range) {
                // Half the limit, so that adding the exponent counted from the digits cannot
                // overflow; the sign is all that matters by then.
                written = *from == '-' ? LLONG_MIN / 2 : LLONG_MAX / 2;
            }
        }
        return exponent + written;
    }

    Result<int, Error> hex4() {
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return fail(QStringLiteral("\\u needs four hexadecimal digits"));
            }
            code = code * 16 + digit;
            ++m_at;
        }
        return code;
    }

    // Used for values and keys alike. The quick scan leaves m_at alone until it finds the closing
    // quote, so when it gives up, the slow loop starts over from the first character with nothing
    // lost.
    Result<QString, Error> parseString() {
        ++m_at;  // the opening quote
        // Most strings have no escapes: one conversion of the bytes between the quotes.
        for (qsizetype end = m_at; end < m_text.size(); ++end) {
            const char c = m_text[end];
            if (c == '"') {
                // parse() has checked the UTF-8, and a quote is never a byte inside a longer
                // character, so the cut cannot split one.
                const QString text = QString::fromUtf8(m_text.data() + m_at, end - m_at);
                m_at = end + 1;
                return text;
            }
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20) {
                break;
            }
        }
        // Plain bytes are gathered here and converted as a run, because a character of several
        // bytes would be ruined if each byte were converted alone.
        QByteArray utf8;
        QString text;
        const auto flush = [&] {
            text += QString::fromUtf8(utf8);
            utf8.clear();
        };
        for (;;) {
            if (atEnd()) {
                return fail(QStringLiteral("a string is not closed"));
            }
            const char c = peek();
            if (c == '"') {
                ++m_at;
                break;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return fail(QStringLiteral("a control character in a string must be escaped"));
            }
            if (c != '\\') {
                utf8.append(c);
                ++m_at;
                continue;
            }
            ++m_at;
            const char e = peek();
            ++m_at;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    utf8.append(e);
                    break;
                case 'b':
                    utf8.append('\b');
                    break;
                case 'f':
                    utf8.append('\f');
                    break;
                case 'n':
                    utf8.append('\n');
                    break;
                case 'r':
                    utf8.append('\r');
                    break;
                case 't':
                    utf8.append('\t');
                    break;
                case 'u': {
                    // The bytes gathered so far come before this escape, so they must reach the
                    // text first.
                    flush();
                    Result<int, Error> code = hex4();
                    if (!code) {
                        return failed(code.error());
                    }
                    text += QChar(char16_t(*code));
                    break;
                }
                default:
                    // Back onto the character after the backslash, so that the error points at it.
                    --m_at;
                    return fail(QStringLiteral("an unknown escape in a string"));
            }
        }
        flush();
        return text;
    }

    Result<Value, Error> parseArray(Value value, int depth) {
        value.kind = Value::Kind::Array;
        ++m_at;
        skipBlanks();
        // An empty array is settled before the loop, which never looks for a bracket where an item
        // is due; so [1,] is refused at the bracket.
        if (peek() == ']') {
            ++m_at;
            return value;
        }
        for (;;) {
            skipBlanks();
            Result<Value, Error> item = parseValue(depth + 1);
            if (!item) {
                return item;
            }
            value.items.push_back(*std::move(item));
            skipBlanks();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            if (peek() == ']') {
                ++m_at;
                return value;
            }
            return fail(QStringLiteral("a comma or ] was expected here"));
        }
    }

    Result<Value, Error> parseObject(Value value, int depth) {
        value.kind = Value::Kind::Object;
        QSet<QString> keys;
        ++m_at;
        skipBlanks();
        if (peek() == '}') {
            ++m_at;
            return value;
        }
        for (;;) {
            skipBlanks();
            if (peek() != '"') {
                return fail(QStringLiteral("a key in double quotes was expected here"));
            }
            Member member;
            member.at = position();
            Result<QString, Error> key = parseString();
            if (!key) {
                return failed(key.error());
            }
            member.key = *std::move(key);
            // A few keys are compared one by one; a hash pays for itself only in a large object.
            const bool large = value.members.size() >= kSmallObject;
            if (large ? keys.contains(member.key) : value.member(member.key) != nullptr) {
                return failed(
                    Error{member.at, QStringLiteral("duplicate key %1").arg(quoted(member.key))});
            }
            // At the 16th key the 15 stored ones go into the set, and the new key follows below.
            // From the 17th on the set alone is asked, so it must hold every earlier key; without
            // this step the first 15 could be repeated unnoticed.
            if (value.members.size() + 1 == kSmallObject) {
                for (const Member& m : value.members) {
                    keys.insert(m.key);
                }
            }
            if (value.members.size() + 1 >= kSmallObject) {
                keys.insert(member.key);
            }
            skipBlanks();
            if (peek() != ':') {
                return fail(QStringLiteral("a colon was expected here"));
            }
            ++m_at;
            skipBlanks();
            Result<Value, Error> item = parseValue(depth + 1);
            if (!item) {
                return item;
            }
            member.value = *std::move(item);
            // Stored only once its value is complete, so the next key is compared with whole
            // members.
            value.members.push_back(std::move(member));
            skipBlanks();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            if (peek() == '}') {
                ++m_at;
                return value;
            }
            return fail(QStringLiteral("a comma or } was expected here"));
        }
    }

    // Only a view: the text must outlive the Reader.
    QByteArrayView m_text;
    qsizetype m_at = 0;
    qsizetype m_values = 0;
};

}  // namespace

// Walks the text from its start, and stops at its end if the offset lies beyond. Columns count
// characters, not bytes: of the two bytes of é, C3 adds one and A9 none.
LineColumn locate(QByteArrayView text, Position at) {
    LineColumn p;
    for (qsizetype i = 0; i < at.offset && i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((c & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
            ++p.column;
        }
    }
    return p;
}

// The pointer leads into members and is good only while that list is unchanged. It is null when
// the key is absent, and for a parsed value that is not an object, whose list stays empty.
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
    // Reached only by a number outside the enum; with no default case, a compiler can warn when a
    // new kind is left out above.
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

Result<Value, Error> parse(QByteArrayView text) {
    // Checked first because the mark is valid UTF-8: it would pass the next check and end as a
    // bare "a value was expected here".
    if (text.startsWith("\xEF\xBB\xBF")) {
        return failed(Error{{},
                            QStringLiteral("the JSON starts with a UTF-8 byte-order mark "
                                           "(EF BB BF), which JSON does not allow; save it "
                                           "as UTF-8 without one")});
    }
    // One check of the whole text, on which the Reader's conversions of single pieces rely.
    if (!text.isValidUtf8()) {
        return failed(Error{{}, QStringLiteral("the JSON is not valid UTF-8")});
    }
    return Reader(text).document();
}

}  // namespace StrictJson
