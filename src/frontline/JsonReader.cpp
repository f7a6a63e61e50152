#include "frontline/JsonReader.h"

#include <charconv>
#include <climits>
#include <iterator>
#include <string>

#include <QSet>
#include <QStringDecoder>
#include <nlohmann/json.hpp>

namespace Json {

namespace {

using Library = nlohmann::json;

constexpr int kMaxDepth = 32;
constexpr std::size_t kSmallObject = 16;
// A front-line file needs fewer than 2,400 values (20 lines of 29 points of three); the bound
// keeps the tree of any input in a few megabytes, where a value for every two bytes of a 16 MiB
// input would take gigabytes.
constexpr qsizetype kMaxValues = 65536;

// How far the library has read. The SAX events carry no place, but each comes right after its
// token was read: a string or key ends at the byte before, a literal too, an opening bracket is
// that byte, and a number ends one byte earlier still (the byte that ended it), unless the text
// ended there.
struct ReadSoFar {
    const char* furthest = nullptr;
    bool pastEnd = false;  // the library asked for a byte after the last
};

class Cursor {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Cursor(const char* at, ReadSoFar* read) : m_at(at), m_read(read) {}
    reference operator*() const { return *m_at; }
    Cursor& operator++() {
        m_read->furthest = ++m_at;
        return *this;
    }
    Cursor operator++(int) {
        Cursor before = *this;
        ++*this;
        return before;
    }
    // The library compares only against the end, once before every byte it reads.
    bool operator==(const Cursor& other) const {
        if (m_at == other.m_at) {
            m_read->pastEnd = true;
        }
        return m_at == other.m_at;
    }

  private:
    const char* m_at;
    ReadSoFar* m_read;
};

// The library's UTF-8 as a QString, a leading U+FEFF kept: it is part of the text, where
// QString::fromUtf8 would drop it as a byte-order mark and make "\ufeffline" the key "line".
QString textOf(const std::string& utf8) {
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The power of ten of a number's first significant digit (1.5e3: 3, 0.002: -3), for a number
// that does not fit a double.
long long decimalExponent(QByteArrayView number) {
    qsizetype at = number.startsWith('-') ? 1 : 0;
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
        from += *from == '+' ? 1 : 0;
        const auto [end, error] = std::from_chars(from, number.data() + number.size(), written);
        if (error == std::errc::result_out_of_range) {
            written = *from == '-' ? LLONG_MIN / 2 : LLONG_MAX / 2;
        }
    }
    return exponent + written;
}

// Builds the tree from the library's events, with the place of every value and key.
class TreeBuilder {
  public:
    explicit TreeBuilder(QByteArrayView text) : m_text(text) { m_read.furthest = text.data(); }

    ReadSoFar* read() { return &m_read; }
    Result<Value, Error> result() {
        if (m_error) {
            return failed(*std::move(m_error));
        }
        return std::move(m_root);
    }

    // The library's SAX interface.
    bool null() { return add(Value{}, 4); }
    bool boolean(bool b) {
        Value v;
        v.kind = Value::Kind::Bool;
        v.boolean = b;
        return add(std::move(v), b ? 4 : 5);
    }
    bool number_integer(Library::number_integer_t /*n*/) { return number(); }
    bool number_unsigned(Library::number_unsigned_t /*n*/) { return number(); }
    bool number_float(Library::number_float_t /*n*/, const Library::string_t& /*text*/) {
        return number();
    }
    bool string(Library::string_t& s) {
        Value v;
        v.kind = Value::Kind::String;
        v.string = textOf(s);
        const qsizetype end = offset();
        return add(std::move(v), end - openingQuote(end));
    }
    bool binary(Library::binary_t& /*bytes*/) { return false; }  // never in a JSON text
    bool start_object(std::size_t /*size*/) { return open(Value::Kind::Object); }
    bool key(Library::string_t& s) {
        Frame& object = m_open.back();
        m_key = textOf(s);
        m_keyAt = Position{openingQuote(offset())};
        // A few keys are compared one by one; a hash pays for itself only in a large object.
        const bool large = object.value.members.size() >= kSmallObject;
        if (large ? object.keys.contains(m_key) : object.value.member(m_key) != nullptr) {
            return fail(m_keyAt, QStringLiteral("duplicate key %1").arg(quoted(m_key)));
        }
        if (object.value.members.size() + 1 == kSmallObject) {
            for (const Member& m : object.value.members) {
                object.keys.insert(m.key);
            }
        }
        if (object.value.members.size() + 1 >= kSmallObject) {
            object.keys.insert(m_key);
        }
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*size*/) { return open(Value::Kind::Array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const Library::exception& e) {
        // The library counts the byte it stopped at from 1, and the end of the text as one more.
        const qsizetype at = qBound(qsizetype(0), qsizetype(position) - 1, m_text.size());
        if (e.id == 406) {  // a number beyond a double, found right after its last digit
            qsizetype start = qBound(qsizetype(0), qsizetype(position), m_text.size());
            while (start > 0 && isNumberByte(m_text[start - 1])) {
                --start;
            }
            return fail(Position{start}, QStringLiteral("a number too large to read"));
        }
        std::string words = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..."
        // names its place in bytes; the message names it in characters, as every other does.
        if (const std::size_t place = words.find(": ", words.find("column")); place != words.npos) {
            words.erase(0, place + 2);
        }
        // What it had read of the token can be a whole long string.
        if (const std::string read = "; last read: '" + lastToken + "'";
            words.find(read) != words.npos) {
            words.erase(words.find(read), read.size());
        }
        QString message = QString::fromStdString(words);
        if (m_done) {
            message = QStringLiteral("unexpected text after the end of the JSON");
        } else if (at == m_text.size() && message.contains(u"expected '[', '{', or a literal")) {
            message = QStringLiteral("the JSON ends where a value should be");
        }
        return fail(Position{at}, message);
    }

  private:
    struct Frame {
        Value value;
        QString key;  // of the member this object or array is the value of
        Position keyAt;
        QSet<QString> keys;  // of a large object
    };

    qsizetype offset() const { return m_read.furthest - m_text.data(); }

    // Where the string that ends just before `end` begins: the nearest quote before its closing
    // one that no backslash escapes.
    qsizetype openingQuote(qsizetype end) const {
        qsizetype at = end - 2;
        for (;; --at) {
            if (m_text[at] != '"') {
                continue;
            }
            qsizetype slashes = 0;
            while (at - slashes > 0 && m_text[at - slashes - 1] == '\\') {
                ++slashes;
            }
            if (slashes % 2 == 0) {
                return at;
            }
        }
    }

    bool fail(Position at, const QString& message) {
        if (!m_error) {
            m_error = Error{at, message};
        }
        return false;
    }

    bool count(Position at) {
        if (++m_values > kMaxValues) {
            return fail(at, QStringLiteral("the JSON holds more than %1 values, far more than any "
                                           "front-line file needs")
                                .arg(kMaxValues));
        }
        return true;
    }

    bool number() {
        const qsizetype end = m_read.pastEnd ? offset() : offset() - 1;
        qsizetype start = end;
        while (start > 0 && isNumberByte(m_text[start - 1])) {
            --start;
        }
        Value v;
        v.kind = Value::Kind::Number;
        const char* first = m_text.data() + start;
        const auto [stop, error] = std::from_chars(first, m_text.data() + end, v.number);
        if (error != std::errc() || stop != m_text.data() + end) {
            const bool small = decimalExponent(m_text.sliced(start, end - start)) < 0;
            return fail(Position{start}, small ? QStringLiteral("a number too small to read")
                                               : QStringLiteral("a number too large to read"));
        }
        return add(std::move(v), offset() - start);
    }

    // A value that ends where the library has read to and is `length` bytes long.
    bool add(Value v, qsizetype length) {
        v.at = Position{offset() - length};
        return count(v.at) && place(std::move(v));
    }

    // A finished value into the array or object it is in, or as the document.
    bool place(Value v) {
        if (m_open.empty()) {
            m_root = std::move(v);
            m_done = true;
            return true;
        }
        Value& in = m_open.back().value;
        if (in.kind == Value::Kind::Array) {
            in.items.push_back(std::move(v));
        } else {
            in.members.push_back(Member{std::move(m_key), m_keyAt, std::move(v)});
        }
        return true;
    }

    bool open(Value::Kind kind) {
        Frame frame;
        frame.value.kind = kind;
        frame.value.at = Position{offset() - 1};
        if (!count(frame.value.at)) {
            return false;
        }
        if (int(m_open.size()) >= kMaxDepth + 1) {
            return fail(frame.value.at,
                        QStringLiteral("the JSON is nested more than %1 deep").arg(kMaxDepth));
        }
        frame.key = std::move(m_key);
        frame.keyAt = m_keyAt;
        m_open.push_back(std::move(frame));
        return true;
    }

    bool close() {
        Frame frame = std::move(m_open.back());
        m_open.pop_back();
        m_key = std::move(frame.key);
        m_keyAt = frame.keyAt;
        return place(std::move(frame.value));
    }

    QByteArrayView m_text;
    ReadSoFar m_read;
    std::vector<Frame> m_open;
    QString m_key;  // of the member whose value comes next
    Position m_keyAt;
    qsizetype m_values = 0;
    Value m_root;
    bool m_done = false;  // the document's value is complete
    std::optional<Error> m_error;
};

}  // namespace

Result<Value, Error> read(QByteArrayView text) {
    // The library would pass over a byte-order mark; JSON allows none.
    if (text.startsWith("\xEF\xBB\xBF")) {
        return failed(Error{{},
                            QStringLiteral("the JSON starts with a UTF-8 byte-order mark "
                                           "(EF BB BF), which JSON does not allow; save it "
                                           "as UTF-8 without one")});
    }
    // The library takes a NUL byte for the end of the text and would read no further: what
    // follows one would pass unseen, and one inside a document would be called its end.
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0) {
        return failed(Error{{nul},
                            QStringLiteral("a NUL byte (00), which JSON does not allow anywhere "
                                           "in its text")});
    }
    TreeBuilder builder(text);
    ReadSoFar* read = builder.read();
    const Cursor first(text.data(), read);
    const Cursor last(text.data() + text.size(), read);
    Library::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                       /*strict=*/true, /*ignore_comments=*/false);
    return builder.result();
}

}  // namespace Json
