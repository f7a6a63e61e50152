#pragma once

#include <optional>

#include <QByteArrayView>
#include <QString>

#include "frontline/SafeSave.h"

// A program that takes no lock (a plain open, write, close) can write a file between the moment
// frntline read it and the moment frntline's save took its place; no lock holds it back, but
// the save saw what the file held just before (SafeSave::Seen). Where that differs from what
// was read, the other program's version is kept beside the file, so that nothing it wrote is
// lost, and the user is told.
namespace LostWrites {

// `read` is what the command read of `file` (its record area, or the whole file when
// `readWhole`); `command` names it in the message ("apply"). The message when another program
// wrote in between, its version then kept as FILE.another-program (or -2, -3, ...); nothing when
// nothing was lost.
std::optional<QString> keep(const QString& file, QByteArrayView read, bool readWhole,
                            const SafeSave::Seen& seen, const QString& command);

}  // namespace LostWrites
