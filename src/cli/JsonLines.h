#pragma once

#include <QByteArray>
#include <QString>

#include "frontline/FrontLineTable.h"
#include "frontline/Result.h"

// Reads the JSON shape that LineDump::json writes into a table that the file can hold:
//   {"lines": [{"line": 1..20, "points": [{"x": .., "y": .., "visible": true|false}, ...]}, ...]}
// Every key shown is required, and no other key is allowed; a line number comes at most once.
namespace JsonLines {

// The schema, as `build --help` states it.
extern const char* const kSchema;

// Refuses malformed JSON, unknown, duplicate and missing keys, values of the wrong type, a line
// number outside 1..20 or given twice, more than 29 points on a line, a point at (0, 0) (it
// would end the line), and a coordinate that the file cannot hold. The error begins with
// "SOURCE:LINE:COLUMN: ", where SOURCE names the input.
Result<FrontLineTable> parse(const QByteArray& json, const QString& source);

}  // namespace JsonLines
