#include "app/DisplayCheck.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace DisplayCheck {

namespace {

// Connects to a Unix socket, or (abstract) to the name with a leading zero byte; 0 or errno.
int connectUnix(const std::string& path, bool abstract) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return errno;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
        ::close(fd);
        return ENAMETOOLONG;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const socklen_t length =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length);
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Connects over TCP within two seconds; 0 or errno.
int connectTcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return EHOSTUNREACH;
    }
    int error = ECONNREFUSED;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            error = 0;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int soError = ETIMEDOUT;
            socklen_t size = sizeof soError;
            if (::poll(&p, 1, 2000) == 1) {
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size);
            }
            error = soError;
        } else {
            error = errno;
        }
        ::close(fd);
        if (error == 0) {
            break;
        }
    }
    ::freeaddrinfo(found);
    return error;
}

// An X display name, [host]:number[.screen]: 0 when its server answers, else errno.
int reachX(const std::string& display) {
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) {
        return EINVAL;
    }
    const std::string host = display.substr(0, colon);
    const int number = std::atoi(display.c_str() + colon + 1);
    if (host.empty() || host == "unix") {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        const int error = connectUnix(socket, false);
        return error == 0 ? 0 : connectUnix(socket, true) == 0 ? 0 : error;
    }
    return connectTcp(host, 6000 + number);
}

int reachWayland(const std::string& name) {
    if (!name.empty() && name.front() == '/') {
        return connectUnix(name, false);
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime ? connectUnix(std::string(runtime) + "/" + name, false) : ENOENT;
}

}  // namespace

QString problem() {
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
    if (wayland && *wayland && chosen.rfind("xcb", 0) != 0 && reachWayland(wayland) == 0) {
        return {};
    }
    if (x && *x) {
        const int error = reachX(x);
        if (error == 0) {
            return {};
        }
        return QStringLiteral("cannot reach the display DISPLAY=%1: %2")
            .arg(QString::fromLocal8Bit(x), QString::fromLocal8Bit(std::strerror(error)));
    }
    return QStringLiteral("cannot reach the Wayland display WAYLAND_DISPLAY=%1")
        .arg(QString::fromLocal8Bit(wayland));
}

}  // namespace DisplayCheck
