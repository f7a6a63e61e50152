#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names as the file system holds them: bytes, most often UTF-8, but not always. Qt turns
// bytes that are not UTF-8 into U+FFFD, and that text then names another file. Here each such
// byte is kept in the text as U+DC80 + the byte, a lone surrogate that valid UTF-8 never gives
// (as Python's "surrogateescape"), so that a name goes from the file system to the text and
// back unchanged. A name that is valid UTF-8 is the same text as Qt makes of it.
namespace FileName {

QString decode(QByteArrayView bytes);
QByteArray encode(const QString& name);

// As a person reads it: each kept byte as U+FFFD.
QString shown(const QString& name);

// Whether the name holds a byte that is not UTF-8.
bool hasKeptBytes(const QString& name);

// The kept byte at unit i of the name (0x80 to 0xFF), or -1 when the unit is ordinary text.
int keptByteAt(const QString& name, qsizetype i);

}  // namespace FileName
