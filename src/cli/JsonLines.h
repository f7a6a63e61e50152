#pragma once

#include <QByteArray>
#include <QString>

#include "frontline/FrontLineTable.h"
#include "frontline/Result.h"

// Reads the JSON shape that LineDump::json writes into a table that the file can hold.
namespace JsonLines {

// Refuses malformed JSON, a line number outside 1..20 or given twice, more than 29 points on a
// line, a point at (0, 0) (it would end the line), and a coordinate that the file cannot hold.
// The error names the line and point at fault.
Result<FrontLineTable> parse(const QByteArray& json);

}  // namespace JsonLines
