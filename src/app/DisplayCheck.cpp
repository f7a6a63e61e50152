/*
 * Decides before Qt starts whether a display will answer, by connecting to it. The requested
 * platform is looked at first, then Wayland is tried, then X, and the first success ends the
 * search with an empty string. Wayland is probed with a bare socket connection that is closed at
 * once, while a successful X connection is handed to the caller's HeldConnection, which closes it
 * on release or destruction.
 */
#include "app/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace DisplayCheck {

namespace {

// An X display name, [host]:number[.screen]: 0 when its server answers (its connection then
// held), else the errno of the connection's failure.
int reachX(const char* display, HeldConnection& held) {
    // Cleared first, so that a nonzero value afterwards comes from this attempt; a failure that
    // leaves it zero is reported as ECONNREFUSED.
    errno = 0;
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        held.hold(connection);
        return 0;
    }
    // Read before the disconnect, which may change errno. xcb_connect returns an object even on
    // failure, and that too must be disconnected.
    const int error = errno;
    xcb_disconnect(connection);
    return error != 0 ? error : ECONNREFUSED;
}

// Connects to a Unix socket; 0 or errno.
int connectUnix(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too: the terminating zero, already there from the initialisation,
    // needs the last byte.
    if (path.size() >= sizeof address.sun_path) {
        ::close(fd);
        return ENAMETOOLONG;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// An absolute name is the socket's own path; any other, such as wayland-0, is looked up in
// XDG_RUNTIME_DIR.
int reachWayland(const std::string& name) {
    if (!name.empty() && name.front() == '/') {
        return connectUnix(name);
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime ? connectUnix(std::string(runtime) + "/" + name) : ENOENT;
}

}  // namespace

void HeldConnection::hold(xcb_connection_t* connection) {
    release();
    m_connection = connection;
}

void HeldConnection::release() {
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

QString problem(HeldConnection& held) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string chosen = platform ? platform : "";
    if (!chosen.empty() && chosen.rfind("xcb", 0) != 0 && chosen.rfind("wayland", 0) != 0) {
        return {};  // offscreen, vnc, ...: Qt reports its own problems
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    if ((!wayland || !*wayland) && (!x || !*x)) {
        return QStringLiteral(
            "no display found (DISPLAY is not set); the editor needs a graphical session, or "
            "a virtual one: xvfb-run korvane");
    }
    // A failure here is not final: when DISPLAY is set, X is tried next.
    if (wayland && *wayland && chosen.rfind("xcb", 0) != 0 && reachWayland(wayland) == 0) {
        return {};
    }
    if (x && *x) {
        const int error = reachX(x, held);
        if (error == 0) {
            return {};
        }
        return QStringLiteral("cannot reach the display DISPLAY=%1: %2")
            .arg(QString::fromLocal8Bit(x), QString::fromLocal8Bit(std::strerror(error)));
    }
    // With DISPLAY unset or empty, the first check guarantees that `wayland` is not null here.
    return QStringLiteral("cannot reach the Wayland display WAYLAND_DISPLAY=%1")
        .arg(QString::fromLocal8Bit(wayland));
}

}  // namespace DisplayCheck
