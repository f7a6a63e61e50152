#pragma once

#include <QByteArray>
#include <QStringList>

// What a person preparing a front-line file should know about it, beyond what a reader takes
// from it: a short file, points behind an end record, records whose ignored bytes differ from
// what the writer produces, coordinates that a save from the editor would change or refuse,
// and bytes after the record area.
namespace FileCheck {

// `area` holds the file's first bytes (up to 12000), `size` the file's whole length. Each
// finding is one line of text, naming the line and record where there is one.
// With `firstOnly` it may stop after the first finding, for a caller that needs only to know
// whether there is one.
QStringList findings(const QByteArray& area, qint64 size, bool firstOnly = false);

// A record's place in a finding: its line and point as the editor numbers them ("line 1,
// point 02"), then its record and byte offset as the file format numbers them (from 0).
QString recordPlace(int line, int record);
// The place of a line's end record.
QString endPlace(int line, int record);

// A record's 20 bytes as a hex dump shows them: "FF FF 00 ...".
QString hexBytes(const QByteArray& record);

}  // namespace FileCheck
