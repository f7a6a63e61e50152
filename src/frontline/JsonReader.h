#pragma once

#include <QByteArrayView>
#include <QString>

#include "frontline/JsonValue.h"
#include "frontline/Result.h"

// Reads JSON as RFC 8259 has it, through nlohmann's SAX parser: no comments, no trailing commas,
// no leading zeros, no NaN, UTF-8 only and no byte-order mark. Beyond the grammar it refuses a
// key given twice in one object, nesting deeper than any front-line document needs, more values
// than any of them holds, and a number that a double cannot hold. Every error names its place.
namespace Json {

struct Error {
    Position at;
    QString message;
};

Result<Value, Error> read(QByteArrayView text);

}  // namespace Json
