#pragma once

#include <vector>

#include <QByteArrayView>
#include <QString>

// A JSON document as `build`, `apply` and the map file read it: every value and key with where it
// stands, so that a message can name a line and column. JsonReader makes it.
namespace Json {

// Where something stands in the text: a byte offset, turned into a line and column only for a
// message (counting on every value would make a long one-line input quadratic).
struct Position {
    qsizetype offset = 0;
};

struct LineColumn {
    int line = 1;    // from 1
    int column = 1;  // from 1, in characters
};
LineColumn locate(QByteArrayView text, Position at);

struct Value;
struct Member;

struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    Position at;
    bool boolean = false;
    double number = 0;
    QString string;
    std::vector<Value> items;     // of an array
    std::vector<Member> members;  // of an object, in the order written

    const Member* member(const QString& key) const;
    static QString kindName(Kind kind);
};

struct Member {
    QString key;
    Position at;  // where the key stands
    Value value;
};

// A text in double quotes for a message, as JSON writes it: control characters escaped, so that
// a key holding "\u0000" or a line break neither cuts a message short nor starts a new line.
QString quoted(const QString& text);

}  // namespace Json
