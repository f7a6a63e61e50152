#pragma once

#include <QByteArray>
#include <QStringList>

// What differs between two record areas (each at least 12000 bytes) as a reader takes them,
// line by line, in the text dump's form: the points changed, inserted and deleted, aligned as
// the merge aligns them. Changed and inserted points are named by their number in `after`
// (changed ones with their number before, where it differs), deleted ones by theirs in
// `before`. With ignoredBytes,
// also each record whose bytes differ where a reader does not look.
namespace LineDiff {

QStringList differences(const QByteArray& before, const QByteArray& after, bool ignoredBytes);

}  // namespace LineDiff
