#pragma once

#include <QThreadPool>

// The threads that read and trace the map's pictures. Not Qt's global pool: Qt scales a large
// image smoothly on that pool's threads while the window's thread waits for them (a repaint of
// the map's picture does), so a long read holding those threads held the window with it.
QThreadPool& pictureThreads();
