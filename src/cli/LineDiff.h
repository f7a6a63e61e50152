#pragma once

#include <QByteArray>
#include <QStringList>

// What differs between two record areas (each at least 12000 bytes) as a reader takes them:
// changed, added and removed points, line by line, in the text dump's form. With ignoredBytes,
// also each record whose bytes differ where a reader does not look.
namespace LineDiff {

QStringList differences(const QByteArray& before, const QByteArray& after, bool ignoredBytes);

}  // namespace LineDiff
