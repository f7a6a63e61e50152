#pragma once

#include <array>

#include "frontline/FrontPoint.h"

// All front lines held in memory. Line number n (1..20) lives in line slot n - 1; point slots
// 0..28 are the grid rows, slot 29 stays empty and ends a full line, slot 30 and line slot 20
// are never used. Every access is checked against these bounds.
class FrontLineTable {
  public:
    static constexpr int kLineSlots = 21;
    static constexpr int kPointSlots = 31;

    // Throws std::out_of_range for a slot outside the table.
    FrontPoint& at(int lineSlot, int pointSlot) {
        check(lineSlot, pointSlot);
        return m_slots[lineSlot][pointSlot];
    }
    const FrontPoint& at(int lineSlot, int pointSlot) const {
        check(lineSlot, pointSlot);
        return m_slots[lineSlot][pointSlot];
    }

    bool operator==(const FrontLineTable&) const = default;

  private:
    // Inline, since the reader and the writer pass here for every record.
    static void check(int lineSlot, int pointSlot) {
        if (lineSlot < 0 || lineSlot >= kLineSlots || pointSlot < 0 || pointSlot >= kPointSlots)
            [[unlikely]] {
            throwOutOfRange(lineSlot, pointSlot);
        }
    }
    [[noreturn]] static void throwOutOfRange(int lineSlot, int pointSlot);

    std::array<std::array<FrontPoint, kPointSlots>, kLineSlots> m_slots{};
};
