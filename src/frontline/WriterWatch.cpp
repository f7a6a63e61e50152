/*
 * Takes the lease on construction, asks the kernel about it in otherWriter and gives it back at
 * most once.
 */
#include "frontline/WriterWatch.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

WriterWatch::WriterWatch(int readOnlyFd) : m_fd(readOnlyFd) {
    // Set before the lease is taken, so that no break arrives as SIGIO.
    if (::fcntl(m_fd, F_SETSIG, SIGURG) != 0) {
        return;
    }
    if (::fcntl(m_fd, F_SETLEASE, F_RDLCK) == 0) {
        m_held = true;
    } else {
        m_otherWriter = errno == EAGAIN;
    }
}

WriterWatch::~WriterWatch() {
    release();
}

bool WriterWatch::otherWriter() const {
    // While a break is pending, F_GETLEASE reports the type the lease must become, no longer
    // F_RDLCK.
    return m_otherWriter || (m_held && ::fcntl(m_fd, F_GETLEASE) != F_RDLCK);
}

void WriterWatch::release() {
    if (m_held) {
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        m_held = false;
    }
}
