/*
 * Packs a record into a new 20-byte array through write().
 */
#include "frontline/FrontLineRecord.h"

QByteArray FrontLineRecord::bytes() const {
    QByteArray out(kBytes, '\0');
    write(out.data());
    return out;
}
