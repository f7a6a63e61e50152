/*
 * Defines PointGrid's virtual destructor, through which its implementations are destroyed.
 */
#include "frontline/PointGrid.h"

PointGrid::~PointGrid() = default;
