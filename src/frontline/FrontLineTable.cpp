#include "frontline/FrontLineTable.h"

#include <stdexcept>
#include <string>

namespace {
void checkSlot(int lineSlot, int pointSlot) {
    if (lineSlot < 0 || lineSlot >= FrontLineTable::kLineSlots || pointSlot < 0 ||
        pointSlot >= FrontLineTable::kPointSlots) {
        throw std::out_of_range("front-line table slot (" + std::to_string(lineSlot) + ", " +
                                std::to_string(pointSlot) + ") is outside the table");
    }
}
}  // namespace

FrontPoint& FrontLineTable::at(int lineSlot, int pointSlot) {
    checkSlot(lineSlot, pointSlot);
    return m_slots[lineSlot][pointSlot];
}

const FrontPoint& FrontLineTable::at(int lineSlot, int pointSlot) const {
    checkSlot(lineSlot, pointSlot);
    return m_slots[lineSlot][pointSlot];
}
