#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Bytes as `hexdump -C` shows them: the offset, 16 bytes a line in hexadecimal, and the
// printable ones as themselves (others as '.').
namespace HexDump {

QByteArray lines(QByteArrayView bytes);

}  // namespace HexDump
