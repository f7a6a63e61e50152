/*
 * Raises the exception for FrontLineTable's bounds check, naming both slots as passed, counted
 * from 0.
 */
#include "frontline/FrontLineTable.h"

#include <stdexcept>
#include <string>

void FrontLineTable::throwOutOfRange(int lineSlot, int pointSlot) {
    throw std::out_of_range("front-line table slot (" + std::to_string(lineSlot) + ", " +
                            std::to_string(pointSlot) + ") is outside the table");
}
