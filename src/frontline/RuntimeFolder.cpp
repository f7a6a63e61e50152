#include "frontline/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace RuntimeFolder {

namespace {

// Ours alone: a folder (not a link), owned by us, that no one else may enter.
bool isPrivate(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

void ensure() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) {
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string folder = base + "/runtime-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && !isPrivate(folder)) {
        // Someone else's, or not a folder: a fresh one of our own instead.
        std::string pattern = base + "/korvane-runtime-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            return;  // Qt will say what it says
        }
        folder = pattern;
    }
    if (isPrivate(folder)) {
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
}

}  // namespace RuntimeFolder
