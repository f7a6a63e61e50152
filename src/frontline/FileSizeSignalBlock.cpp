/*
 * Holds SIGXFSZ back in the calling thread for the lifetime of the object, then restores the
 * thread's earlier mask.
 */
#include "frontline/FileSizeSignalBlock.h"

#include <sys/resource.h>

#include <ctime>

FileSizeSignalBlock::FileSizeSignalBlock() {
    rlimit limit{};
    // Without a limit there is no signal to fear, and three system calls are saved.
    m_active = ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY;
    if (!m_active) {
        return;
    }
    sigemptyset(&m_signal);
    sigaddset(&m_signal, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &m_signal, &m_previous);
}

FileSizeSignalBlock::~FileSizeSignalBlock() {
    if (!m_active) {
        return;
    }
    // If the caller had blocked the signal already, a pending one may be its own and is left for
    // it.
    if (!sigismember(&m_previous, SIGXFSZ)) {
        sigset_t pending;
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ)) {
            // A zero timeout takes the pending signal without waiting.
            const timespec now{};
            sigtimedwait(&m_signal, nullptr, &now);
        }
    }
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}
