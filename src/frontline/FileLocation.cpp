/*
 * Walks a path, link by link, to the folder and name it finally stands for. Each turn of the loop
 * in of() looks at one name relative to the open folder, without following it: a missing name or
 * anything but a link ends the walk, while a link is read, split again, and its folder opened in
 * place of the last. An error comes back as a Failure that holds the step and the errno.
 */
#include "frontline/FileLocation.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace {

using FileMetadata::FileInfo;
using SafeSave::Failure;
using SafeSave::Step;

// Linux resolves at most this many symbolic links in one path; we follow as many.
constexpr int kMaxSymlinks = 40;

// A folder and a name in it, as raw bytes.
struct Place {
    QByteArray folder;
    QByteArray name;
};

Place split(const QByteArray& path) {
    // "a" gives "." and "a", "/a" gives "/" and "a", and "d/" gives "d" and an empty name, which
    // of() refuses as a folder.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return {QByteArrayLiteral("."), path};
    }
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

int openFolder(FileLocation& at, int fromFd, const QByteArray& folder) {
    at.folder = UniqueFd(::openat(fromFd, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.folder.valid()) {
        return errno;
    }
    return FileMetadata::infoOf(at.folder.get(), &at.folderInfo);
}

// Whether users other than the folder's owner may add names to it.
bool othersMayWrite(const FileInfo& folder) {
    return (folder.mode & (S_IWGRP | S_IWOTH)) != 0;
}

Failed<Failure> failure(Step step, int error, mode_t type = 0) {
    return failed(Failure{step, error, type, true, 0});
}

}  // namespace

Result<FileLocation, Failure> FileLocation::of(const QByteArray& path) {
    FileLocation at;
    Place place = split(path);
    if (const int error = openFolder(at, AT_FDCWD, place.folder)) {
        return failure(Step::Open, error);
    }
    // The count rises once for each link followed, so 40 links pass and a 41st gives ELOOP; a loop
    // of links ends here too.
    for (int links = 0;; ++links) {
        at.name = place.name;
        if (at.name.isEmpty() || at.name == "." || at.name == "..") {
            return failure(Step::NotRegular, 0, S_IFDIR);
        }
        FileInfo& info = at.info;
        const int error =
            FileMetadata::infoOf(at.folder.get(), at.name.constData(), AT_SYMLINK_NOFOLLOW, &info);
        if (error == ENOENT) {
            return at;
        }
        if (error) {
            return failure(Step::Open, error);
        }
        if (!S_ISLNK(info.mode)) {
            at.exists = true;
            return at;
        }
        if (links == kMaxSymlinks) {
            return failure(Step::Open, ELOOP);
        }
        const uid_t me = ::geteuid();
        if (othersMayWrite(at.folderInfo) && info.uid != me && info.uid != at.folderInfo.uid) {
            return failure(Step::UnsafeLink, 0);
        }
        QByteArray link(PATH_MAX, '\0');
        const ssize_t size =
            ::readlinkat(at.folder.get(), at.name.constData(), link.data(), size_t(link.size()));
        if (size < 0) {
            return failure(Step::Open, errno);
        }
        link.resize(size);
        place = split(link);
        FileLocation next;
        // A relative target counts from the folder that holds the link, so that folder must stay
        // open until the next one is; hence the separate `next`.
        const int from = link.startsWith('/') ? AT_FDCWD : at.folder.get();
        if (const int folderError = openFolder(next, from, place.folder)) {
            return failure(Step::Open, folderError);
        }
        at.folder = std::move(next.folder);
        at.folderInfo = next.folderInfo;
    }
}
