#include "picture/PictureThreads.h"

#include <algorithm>

#include <QThread>

QThreadPool& pictureThreads() {
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;  // lives as long as the program, as the global pool
        threads->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return threads;
    }();
    return *pool;
}
