#pragma once

#include <QIcon>

// The program's icon (packaging/org.korvane.Korvane.svg, rendered at build time), which every
// window carries.
QIcon appIcon();
