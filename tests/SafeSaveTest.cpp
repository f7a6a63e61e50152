// The save, run on real files of every kind a user can have, through the core and through
// `frntline build`, and checked for everything that makes the file the user's: its bytes, its
// length, its inode and links, its owner, group, mode and extended attributes.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "frontline/FrontLineFile.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/SafeSave.h"
#include "frontline/TempCopy.h"

namespace {

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// Users that do not exist on the machine: setpriv-style numeric identities.
constexpr uid_t kUser = 4242;   // the one who saves in the unprivileged cases
constexpr uid_t kOther = 4243;  // another user who owns the file
constexpr gid_t kShare = 4300;  // a group both belong to

const char kJson[] =
    R"({"lines":[{"line":1,"points":[{"x":1,"y":1,"visible":true},)"
    R"({"x":640,"y":320,"visible":false}]},{"line":20,"points":[{"x":-99,"y":999,"visible":true}]}]})";

FrontLineTable table() {
    FrontLineTable t;
    t.at(0, 0) = {1, 1, 1};
    t.at(0, 1) = {640, 320, 0};
    t.at(19, 0) = {-99, 999, 1};
    return t;
}

QByteArray newArea() {
    return encoded(table());
}

QByteArray pattern(qsizetype size, int seed) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char((i * 7 + seed) % 251);
    }
    return bytes;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool isRoot() {
    return ::geteuid() == 0;
}

// Calls `done` until it is true or `bound` has passed; whether it came true. Tests that wait for
// another process wait this way, for what they need to see, never for a fixed time.
bool within(std::chrono::milliseconds bound, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The system call a process is blocked in, or -1 while it runs or once it is gone.
long blockedIn(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return in >> number ? number : -1;  // "running" reads as no number
}

// Whether a process other than this one and `except` waits for the save's lock on the file
// `inode`: it has the file open and sleeps between two tries of the lock.
bool anotherWaitsForTheLock(ino_t inode, pid_t except) {
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        const std::string name = process.path().filename();
        const pid_t pid = std::atoi(name.c_str());
        if (pid <= 0 || pid == ::getpid() || pid == except) {
            continue;
        }
        const long call = blockedIn(pid);
        if (call != SYS_clock_nanosleep && call != SYS_nanosleep) {
            continue;
        }
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", error)) {
            struct stat info {};
            if (::stat(fd.path().c_str(), &info) == 0 && info.st_ino == inode) {
                return true;
            }
        }
    }
    return false;
}

// Everything about a file that a save must keep, but its record area.
struct FileState {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    nlink_t links = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    off_t size = 0;
    blkcnt_t blocks = 0;
    std::map<std::string, QByteArray> attributes;
};

FileState stateOf(const QString& path) {
    FileState s;
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0) {
        return s;
    }
    s = {true,        info.st_dev,          info.st_ino,  info.st_nlink,  info.st_uid,
         info.st_gid, info.st_mode & 07777, info.st_size, info.st_blocks, {}};
    char names[4096];
    const ssize_t size = ::listxattr(native(path).constData(), names, sizeof names);
    for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names + at)) + 1) {
        QByteArray value(4096, '\0');
        const ssize_t got =
            ::getxattr(native(path).constData(), names + at, value.data(), size_t(value.size()));
        value.resize(std::max<ssize_t>(got, 0));
        s.attributes[names + at] = value;
    }
    return s;
}

// The bytes of a file at a few offsets, for files too large to compare whole.
QByteArray bytesAt(const QString& path, off_t offset, size_t count) {
    QByteArray bytes(qsizetype(count), '\0');
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), count, offset);
    if (fd >= 0) {
        ::close(fd);
    }
    bytes.resize(std::max<ssize_t>(got, 0));
    return bytes;
}

// Who saves and under which limits; the default is this process as it is.
struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    bool asIs = true;
};

Identity user(uid_t uid, gid_t gid, std::vector<gid_t> groups = {}) {
    return {uid, gid, std::move(groups), false};
}

struct SaveRun {
    bool ok = false;
    std::string message;
    long maxRssKb = 0;
};

// In a child process: takes on the identity and the file-size limit, then runs `body`, whose
// message (empty for success) comes back through a pipe.
SaveRun inChild(const Identity& who, rlim_t fileSizeLimit,
                const std::function<int(int messageFd)>& body) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {false, "pipe failed", 0};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (!who.asIs) {
            if (::setgroups(who.groups.size(), who.groups.data()) != 0 ||
                ::setresgid(who.gid, who.gid, who.gid) != 0 ||
                ::setresuid(who.uid, who.uid, who.uid) != 0) {
                ::_exit(90);
            }
        }
        if (fileSizeLimit != RLIM_INFINITY) {
            ::signal(SIGXFSZ, SIG_DFL);  // the save itself must survive the signal
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::_exit(body(pipeFds[1]));
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        message.append(buffer, size_t(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 90) {
        message = "could not take on the identity";
    } else if (WIFSIGNALED(status)) {
        message += " (killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    }
    return {ok, message, usage.ru_maxrss};
}

void writeAll(int fd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) {
            return;
        }
        at += size_t(n);
    }
}

// frntline as every user may run it. A checkout may lie in a folder that other users cannot
// enter (a clone under a mode-0700 folder), so the program is copied once into a folder of its
// own that everyone may enter, and the cases that act as other users run that copy.
class RunnableCopy {
  public:
    RunnableCopy() {
        char folder[] = "/tmp/korvane-frntline-XXXXXX";
        if (!::mkdtemp(folder)) {
            return;
        }
        m_folder = folder;
        ::chmod(folder, 0755);
        const QByteArray copy = m_folder + "/frntline";
        if (QFile::copy(QString::fromUtf8(FRNTLINE), QFile::decodeName(copy)) &&
            ::chmod(copy.constData(), 0755) == 0) {
            m_program = copy;
        }
    }
    ~RunnableCopy() {
        if (!m_program.isEmpty()) {
            ::unlink(m_program.constData());
        }
        if (!m_folder.isEmpty()) {
            ::rmdir(m_folder.constData());
        }
    }
    RunnableCopy(const RunnableCopy&) = delete;
    RunnableCopy& operator=(const RunnableCopy&) = delete;

    const QByteArray& program() const { return m_program; }

  private:
    QByteArray m_folder;
    QByteArray m_program;
};

const QByteArray& frntlineForEveryone() {
    static const RunnableCopy copy;
    EXPECT_FALSE(copy.program().isEmpty()) << "frntline could not be copied to /tmp";
    return copy.program();
}

SaveRun saveWithCore(const QString& path, const Identity& who = {},
                     rlim_t fileSizeLimit = RLIM_INFINITY) {
    return inChild(who, fileSizeLimit, [&](int out) {
        const Result<void> saved = FrontLineFile::save(table(), path);
        if (!saved) {
            writeAll(out, saved.error().toStdString());
        }
        return saved ? 0 : 1;
    });
}

SaveRun saveWithCli(const QString& json, const QString& path, const Identity& who = {},
                    rlim_t fileSizeLimit = RLIM_INFINITY) {
    const QByteArray program = frntlineForEveryone();
    const QByteArray jsonArg = native(json);
    const QByteArray pathArg = native(path);
    return inChild(who, fileSizeLimit, [&](int out) {
        ::dup2(out, STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        const char* argv[] = {program.constData(), "build", jsonArg.constData(),
                              pathArg.constData(), nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        return 91;
    });
}

enum class Via { Core, Cli };

// Cases by their names in the test output, not as bytes.
void PrintTo(Via via, std::ostream* out) {
    *out << (via == Via::Core ? "the core" : "frntline build");
}

// A POSIX access ACL as the kernel stores it: a version, then (tag, permissions, id) entries.
QByteArray accessAcl(uid_t extraUser) {
    QByteArray acl;
    const auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) {
            acl.append(char((v >> (8 * i)) & 0xff));
        }
    };
    const auto entry = [&](quint16 tag, quint16 permissions, quint32 id) {
        acl.append(char(tag & 0xff)).append(char(tag >> 8));
        acl.append(char(permissions & 0xff)).append(char(permissions >> 8));
        put32(id);
    };
    put32(2);
    entry(0x01, 6, 0xffffffff);  // owner rw
    entry(0x02, 4, extraUser);   // one more user r
    entry(0x04, 4, 0xffffffff);  // group r
    entry(0x10, 4, 0xffffffff);  // mask r
    entry(0x20, 0, 0xffffffff);  // others nothing
    return acl;
}

// A folder for one case, which the unprivileged savers may enter: in /tmp, whatever TMPDIR says.
class Scene {
  public:
    Scene() : m_temp(QStringLiteral("/tmp/save_tests-XXXXXX")) {
        ::chmod(native(m_temp.path()).constData(), 0755);
    }
    QString path(const QString& name) const { return m_temp.filePath(name); }
    QString root() const { return m_temp.path(); }
    QStringList entries(const QString& folder) const { return entriesOf(folder); }

  private:
    QTemporaryDir m_temp;
};

// How a target must end up: a new file, a new inode in place of the old one, or the old inode.
enum class How { Created, Replaced, InPlace };

// One target: how it is made, who saves it, and how it must be saved.
struct Prepared {
    QString save;  // the path handed to the save
    QString file;  // the file that must end up holding the record area
    std::optional<How> method;
    Identity who;
    QString skip;  // why this case cannot run here
};

struct TargetCase {
    const char* name;
    Prepared (*prepare)(Scene&);
};

void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.name;
}

void makeFile(const QString& path, qsizetype size, mode_t mode) {
    writeFile(path, pattern(size, 3));
    ::chmod(native(path).constData(), mode);
}

Prepared newFile(Scene& s) {
    return {s.path("new.dat"), s.path("new.dat"), How::Created, {}, {}};
}

Prepared plainFile(Scene& s) {
    makeFile(s.path("f.dat"), 20000, 0640);
    return {s.path("f.dat"), s.path("f.dat"), How::Replaced, {}, {}};
}

Prepared shortFile(Scene& s) {
    makeFile(s.path("f.dat"), 100, 0600);
    return {s.path("f.dat"), s.path("f.dat"), How::Replaced, {}, {}};
}

Prepared hardLinked(Scene& s) {
    makeFile(s.path("f.dat"), 32000, 0644);
    ::link(native(s.path("f.dat")).constData(), native(s.path("other-name.dat")).constData());
    return {s.path("f.dat"), s.path("f.dat"), How::InPlace, {}, {}};
}

Prepared ownedByAnother(Scene& s) {
    makeFile(s.path("f.dat"), 20000, 0640);
    if (!isRoot() || ::chown(native(s.path("f.dat")).constData(), kOther, kShare) != 0) {
        return {{}, {}, {}, {}, "only root can give a file to another user"};
    }
    return {s.path("f.dat"), s.path("f.dat"), How::Replaced, {}, {}};
}

Prepared readOnlyForRoot(Scene& s) {
    makeFile(s.path("f.dat"), 20000, 0444);
    if (!isRoot()) {
        return {{}, {}, {}, {}, "only root may write a file of mode 0444"};
    }
    return {s.path("f.dat"), s.path("f.dat"), How::Replaced, {}, {}};
}

Prepared setUid(Scene& s) {
    makeFile(s.path("f.dat"), 20000, 04755);
    return {s.path("f.dat"), s.path("f.dat"), How::Replaced, {}, {}};
}

Prepared userAttribute(Scene& s) {
    makeFile(s.path("f.dat"), 20000, 0644);
    if (::setxattr(native(s.path("f.dat")).constData(), "user.korvane.note", "kept", 4, 0) != 0) {
        return {{}, {}, {}, {}, QStringLiteral("user. attributes: %1").arg(std::strerror(errno))};
    }
    return {s.path("f.dat"), s.path("f.dat"), How::Replaced, {}, {}};
}

Prepared withAcl(Scene& s) {
    makeFile(s.path("f.dat"), 20000, 0640);
    const QByteArray acl = accessAcl(kUser);
    if (::setxattr(native(s.path("f.dat")).constData(), "system.posix_acl_access", acl.constData(),
                   size_t(acl.size()), 0) != 0) {
        return {{}, {}, {}, {}, QStringLiteral("POSIX ACLs: %1").arg(std::strerror(errno))};
    }
    return {s.path("f.dat"), s.path("f.dat"), How::Replaced, {}, {}};
}

// The unprivileged cases need root to set them up and to become another user.
QString needsRoot() {
    return isRoot() ? QString() : QStringLiteral("needs root to act as other users");
}

Prepared lockedFolder(Scene& s) {
    if (!needsRoot().isEmpty()) {
        return {{}, {}, {}, {}, needsRoot()};
    }
    QDir(s.root()).mkdir("locked");
    const QString file = s.path("locked/f.dat");
    makeFile(file, 32000, 0644);
    ::chown(native(file).constData(), kUser, kUser);
    ::chmod(native(s.path("locked")).constData(), 0555);
    return {file, file, How::InPlace, user(kUser, kUser), {}};
}

Prepared stickyShared(Scene& s) {
    if (!needsRoot().isEmpty()) {
        return {{}, {}, {}, {}, needsRoot()};
    }
    QDir(s.root()).mkdir("shared");
    const QString file = s.path("shared/f.dat");
    makeFile(file, 20000, 0664);
    ::chown(native(file).constData(), kOther, kShare);
    ::chmod(native(s.path("shared")).constData(), 01777);
    return {file, file, How::InPlace, user(kUser, kUser, {kShare}), {}};
}

Prepared groupShared(Scene& s) {
    if (!needsRoot().isEmpty()) {
        return {{}, {}, {}, {}, needsRoot()};
    }
    QDir(s.root()).mkdir("team");
    const QString file = s.path("team/f.dat");
    makeFile(file, 20000, 0664);
    ::chown(native(file).constData(), kOther, kShare);
    ::chown(native(s.path("team")).constData(), 0, kShare);
    ::chmod(native(s.path("team")).constData(), 02775);
    return {file, file, How::InPlace, user(kUser, kUser, {kShare}), {}};
}

Prepared ownFileOwnGroup(Scene& s) {
    if (!needsRoot().isEmpty()) {
        return {{}, {}, {}, {}, needsRoot()};
    }
    QDir(s.root()).mkdir("home");
    const QString file = s.path("home/f.dat");
    makeFile(file, 20000, 0660);
    ::chown(native(file).constData(), kUser, kShare);  // a group of the saver, not the first
    ::chown(native(s.path("home")).constData(), kUser, kUser);
    return {file, file, How::Replaced, user(kUser, kUser, {kShare}), {}};
}

Prepared longName(Scene& s) {
    const QString name = QString(251, u'n') + ".dat";
    makeFile(s.path(name), 20000, 0644);
    return {s.path(name), s.path(name), How::Replaced, {}, {}};
}

Prepared linkChain(Scene& s, int links) {
    makeFile(s.path("end.dat"), 20000, 0644);
    QString previous = "end.dat";
    for (int i = 1; i <= links; ++i) {
        const QString name = QStringLiteral("link%1").arg(i);
        ::symlink(native(previous).constData(), native(s.path(name)).constData());
        previous = name;
    }
    return {s.path(previous), s.path("end.dat"), How::Replaced, {}, {}};
}

Prepared chainOf40(Scene& s) {
    return linkChain(s, 40);
}

Prepared danglingLink(Scene& s) {
    ::symlink("made-through-link.dat", native(s.path("link.dat")).constData());
    return {s.path("link.dat"), s.path("made-through-link.dat"), How::Created, {}, {}};
}

constexpr off_t kSparseSize = off_t(4) << 30;
const off_t kSparseMarks[] = {12000, off_t(1) << 30, kSparseSize - 16};

Prepared sparseFile(Scene& s) {
    const QString file = s.path("sparse.dat");
    const int fd = ::open(native(file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    const bool made = fd >= 0 && ::ftruncate(fd, kSparseSize) == 0;
    for (const off_t mark : kSparseMarks) {
        if (made) {
            ::pwrite(fd, "tail-mark:16byte", 16, mark);
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (!made) {
        return {{}, {}, {}, {}, "this file system cannot hold a sparse file of 4 GB"};
    }
    return {file, file, How::Replaced, {}, {}};
}

// A file whose bytes after the record area are a hole to its end: its length must stay.
Prepared trailingHole(Scene& s) {
    const QString file = s.path("hole.dat");
    makeFile(file, 12000, 0644);
    ::truncate(native(file).constData(), 1 << 20);
    return {file, file, How::Replaced, {}, {}};
}

// A file of the saver's, in a folder of its own, that only an in-place write can save (a
// second link keeps the copy from standing in for it).
Prepared usersLinkedFile(Scene& s, mode_t mode, gid_t group, std::vector<gid_t> groups) {
    if (!needsRoot().isEmpty()) {
        return {{}, {}, {}, {}, needsRoot()};
    }
    QDir(s.root()).mkdir("own");
    ::chown(native(s.path("own")).constData(), kUser, kUser);
    const QString file = s.path("own/f.dat");
    makeFile(file, 20000, 0644);
    ::link(native(file).constData(), native(s.path("own/second.dat")).constData());
    ::chown(native(file).constData(), kUser, group);
    ::chmod(native(file).constData(), mode);
    return {file, file, How::InPlace, user(kUser, kUser, std::move(groups)), {}};
}

Prepared setUidInPlace(Scene& s) {
    return usersLinkedFile(s, 04755, kUser, {});
}

Prepared setGidInPlace(Scene& s) {
    return usersLinkedFile(s, 02775, kShare, {kShare});
}

// A file capability (security.capability, version 2): cap_net_bind_service, effective.
const QByteArray kCapability(
    "\x01\x00\x00\x02\x00\x04\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00",
    20);

QString giveCapability(const QString& file) {
    if (!isRoot()) {
        return QStringLiteral("only root can give a file a capability");
    }
    if (::setxattr(native(file).constData(), "security.capability", kCapability.constData(),
                   size_t(kCapability.size()), 0) != 0) {
        return QStringLiteral("file capabilities: %1").arg(std::strerror(errno));
    }
    return {};
}

Prepared capabilityInPlace(Scene& s) {
    makeFile(s.path("f.dat"), 20000, 0755);
    ::link(native(s.path("f.dat")).constData(), native(s.path("second.dat")).constData());
    return {s.path("f.dat"), s.path("f.dat"), How::InPlace, {}, giveCapability(s.path("f.dat"))};
}

Prepared capabilityByRename(Scene& s) {
    makeFile(s.path("f.dat"), 20000, 0755);
    return {s.path("f.dat"), s.path("f.dat"), How::Replaced, {}, giveCapability(s.path("f.dat"))};
}

// A sticky folder that everyone may write, as /tmp, and a folder of the saver's with a file.
void sharedAndHome(Scene& s) {
    QDir(s.root()).mkdir("shared");
    ::chmod(native(s.path("shared")).constData(), 01777);
    QDir(s.root()).mkdir("home");
    ::chown(native(s.path("home")).constData(), kUser, kUser);
    makeFile(s.path("home/f.dat"), 20000, 0644);
    ::chown(native(s.path("home/f.dat")).constData(), kUser, kUser);
}

// A link at the name that is saved, made by `maker`, in the shared folder.
Prepared linkInShared(Scene& s, uid_t maker, Identity who, const QString& to = "../home/f.dat") {
    if (!needsRoot().isEmpty()) {
        return {{}, {}, {}, {}, needsRoot()};
    }
    sharedAndHome(s);
    const QString link = s.path("shared/FRNTLINE.DAT");
    ::symlink(native(to).constData(), native(link).constData());
    ::lchown(native(link).constData(), maker, maker);
    return {link, s.path("home/f.dat"), How::Replaced, std::move(who), {}};
}

Prepared ownLinkInShared(Scene& s) {
    return linkInShared(s, kUser, user(kUser, kUser));
}

Prepared folderOwnersLinkInShared(Scene& s) {
    return linkInShared(s, 0, user(kUser, kUser));  // the folder is root's
}

const TargetCase kTargets[] = {
    {"NewFile", newFile},
    {"PlainFile", plainFile},
    {"ShortFile", shortFile},
    {"HardLinked", hardLinked},
    {"OwnedByAnotherUser", ownedByAnother},
    {"Mode0444ByRoot", readOnlyForRoot},
    {"Mode4755", setUid},
    {"UserAttribute", userAttribute},
    {"PosixAcl", withAcl},
    {"FolderNotWritable", lockedFolder},
    {"StickyFolderOthersFile", stickyShared},
    {"GroupFileOfAnotherMember", groupShared},
    {"OwnFileInASecondGroup", ownFileOwnGroup},
    {"Name255Bytes", longName},
    {"SymlinkChain40", chainOf40},
    {"DanglingSymlink", danglingLink},
    {"Sparse4GB", sparseFile},
    {"TrailingHole", trailingHole},
    {"SetUidInPlaceByOwner", setUidInPlace},
    {"SetGidInPlaceByOwner", setGidInPlace},
    {"CapabilityInPlaceByRoot", capabilityInPlace},
    {"CapabilityByRenameByRoot", capabilityByRename},
    {"OwnLinkInASharedFolder", ownLinkInShared},
    {"FolderOwnersLinkInASharedFolder", folderOwnersLinkInShared},
};

class SaveTarget : public ::testing::TestWithParam<std::tuple<TargetCase, Via>> {};

TEST_P(SaveTarget, KeepsEverythingButTheRecordArea) {
    const auto& [target, via] = GetParam();
    Scene scene;
    const Prepared p = target.prepare(scene);
    if (!p.skip.isEmpty()) {
        GTEST_SKIP() << p.skip.toStdString();
    }
    const QString folder = QFileInfo(p.file).absolutePath();
    const QStringList entriesBefore = scene.entries(folder);
    const FileState before = stateOf(p.file);
    const bool sparse = before.size > (off_t(1) << 30);
    const QByteArray oldBytes = sparse ? QByteArray() : readFile(p.file);
    QString json = scene.path("in.json");
    writeFile(json, kJson);

    const SaveRun run =
        via == Via::Core ? saveWithCore(p.save, p.who) : saveWithCli(json, p.save, p.who);
    ASSERT_TRUE(run.ok) << run.message;

    const FileState after = stateOf(p.file);
    ASSERT_TRUE(after.exists);
    EXPECT_EQ(bytesAt(p.file, 0, 12000), newArea());
    if (p.method == How::Created) {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        EXPECT_EQ(after.size, 12000);
        EXPECT_EQ(after.mode, 0666 & ~mask);
        EXPECT_EQ(after.uid, p.who.asIs ? ::geteuid() : p.who.uid);
        EXPECT_EQ(after.links, 1u);
    } else {
        EXPECT_EQ(after.size, std::max<off_t>(before.size, 12000));
        if (sparse) {
            for (const off_t mark : kSparseMarks) {
                EXPECT_EQ(bytesAt(p.file, mark, 16), "tail-mark:16byte") << mark;
            }
            EXPECT_LT(after.blocks * 512, 64 << 20) << "the holes were filled";
            EXPECT_LT(run.maxRssKb, 200 * 1024) << "the tail was read into memory";
        } else if (before.size > 12000) {
            EXPECT_EQ(readFile(p.file).mid(12000), oldBytes.mid(12000));
        }
        if (p.method == How::InPlace) {
            EXPECT_EQ(after.ino, before.ino) << "the file was replaced, not written in place";
        } else {
            EXPECT_NE(after.ino, before.ino) << "the file was written in place, not replaced";
        }
        EXPECT_EQ(after.links, before.links);
        EXPECT_EQ(after.uid, before.uid);
        EXPECT_EQ(after.gid, before.gid);
        EXPECT_EQ(after.mode, before.mode) << std::oct << after.mode << " " << before.mode;
        EXPECT_EQ(after.attributes, before.attributes);
    }
    // A link chain stays a chain, and no temporary file is left behind.
    if (p.save != p.file) {
        EXPECT_TRUE(QFileInfo(p.save).isSymLink());
    }
    QStringList expected = entriesBefore;
    if (p.method == How::Created) {
        expected << QFileInfo(p.file).fileName();
    }
    if (folder == scene.root()) {
        expected << "in.json";
    }
    expected.sort();
    EXPECT_EQ(scene.entries(folder), expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveTarget,
                         ::testing::Combine(::testing::ValuesIn(kTargets),
                                            ::testing::Values(Via::Core, Via::Cli)),
                         [](const ::testing::TestParamInfo<SaveTarget::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Via::Core ? "_Core" : "_Cli");
                         });

// Targets that are refused: the reason is named and nothing on disk changes.
struct RefusalCase {
    const char* name;
    Prepared (*prepare)(Scene&);
    const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

Prepared chainOf45(Scene& s) {
    return linkChain(s, 45);
}

Prepared linkLoop(Scene& s) {
    makeFile(s.path("f.dat"), 20000, 0644);
    ::symlink("loop-b", native(s.path("loop-a")).constData());
    ::symlink("loop-a", native(s.path("loop-b")).constData());
    return {s.path("loop-a"), s.path("f.dat"), {}, {}, {}};
}

Prepared readOnlyForUser(Scene& s) {
    if (!needsRoot().isEmpty()) {
        return {{}, {}, {}, {}, needsRoot()};
    }
    makeFile(s.path("f.dat"), 20000, 0444);
    ::chown(native(s.path("f.dat")).constData(), kUser, kUser);
    return {s.path("f.dat"), s.path("f.dat"), {}, user(kUser, kUser), {}};
}

Prepared plantedInSticky(Scene& s) {
    Prepared p = linkInShared(s, kOther, user(kUser, kUser));
    p.method.reset();
    return p;
}

Prepared plantedInGroupFolder(Scene& s) {
    Prepared p = linkInShared(s, kOther, user(kUser, kUser, {kShare}));
    if (p.skip.isEmpty()) {
        ::chown(native(s.path("shared")).constData(), 0, kShare);
        ::chmod(native(s.path("shared")).constData(), 02775);
    }
    p.method.reset();
    return p;
}

Prepared plantedDangling(Scene& s) {
    Prepared p = linkInShared(s, kOther, user(kUser, kUser), "../home/new.dat");
    p.file = s.path("home/new.dat");
    p.method.reset();
    return p;
}

Prepared plantedForRoot(Scene& s) {
    Prepared p = linkInShared(s, kOther, {}, "../root-file.dat");
    makeFile(s.path("root-file.dat"), 20000, 0600);
    p.file = s.path("root-file.dat");
    p.method.reset();
    return p;
}

Prepared capabilityOfAUsersFile(Scene& s) {
    Prepared p = usersLinkedFile(s, 0755, kUser, {});
    if (p.skip.isEmpty()) {
        p.skip = giveCapability(p.file);
    }
    p.method.reset();
    return p;
}

Prepared deviceNode(Scene& s) {
    if (!isRoot() ||
        ::mknod(native(s.path("null.dat")).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        return {{}, {}, {}, {}, "needs root to make a device node"};
    }
    return {s.path("null.dat"), s.path("null.dat"), {}, {}, {}};
}

// A socket that a program listens on: a save must leave it alone and say what it is.
Prepared listeningSocket(Scene& s) {
    const QByteArray path = native(s.path("socket.dat"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= qsizetype(sizeof address.sun_path)) {
        return {{}, {}, {}, {}, "cannot make a socket with a name this long here"};
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return {{}, {}, {}, {}, "cannot bind a socket here"};
    }
    // The socket's file stays after the descriptor closes, which is all the save meets.
    ::close(fd);
    return {s.path("socket.dat"), s.path("socket.dat"), {}, {}, {}};
}

const RefusalCase kRefusals[] = {
    {"SymlinkChain45", chainOf45, "Too many levels of symbolic links"},
    {"SymlinkLoop", linkLoop, "Too many levels of symbolic links"},
    {"ReadOnlyFileOfTheSaver", readOnlyForUser, "Permission denied"},
    {"LinkPlantedInAStickyFolder", plantedInSticky, "symbolic link in a folder that other users"},
    {"LinkPlantedInAGroupFolder", plantedInGroupFolder, "it was not followed"},
    {"DanglingLinkPlanted", plantedDangling, "it was not followed"},
    {"LinkPlantedForRoot", plantedForRoot, "it was not followed"},
    {"CapabilityOnlyRootCanPutBack", capabilityOfAUsersFile, "a file capability"},
    {"DeviceNode", deviceNode, "is not a regular file but a device"},
    {"Socket", listeningSocket, "is not a regular file but a socket"},
};

class SaveRefusal : public ::testing::TestWithParam<std::tuple<RefusalCase, Via>> {};

TEST_P(SaveRefusal, NamesTheReasonAndChangesNothing) {
    const auto& [refusal, via] = GetParam();
    Scene scene;
    const Prepared p = refusal.prepare(scene);
    if (!p.skip.isEmpty()) {
        GTEST_SKIP() << p.skip.toStdString();
    }
    const QByteArray oldBytes = readFile(p.file);
    const FileState before = stateOf(p.file);
    const QStringList entries = scene.entries(scene.root());
    writeFile(scene.path("in.json"), kJson);

    const SaveRun run = via == Via::Core ? saveWithCore(p.save, p.who)
                                         : saveWithCli(scene.path("in.json"), p.save, p.who);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.message.find(refusal.reason), std::string::npos) << run.message;
    EXPECT_NE(run.message.find("Nothing was saved"), std::string::npos) << run.message;
    EXPECT_NE(run.message.find(native(p.save).toStdString()), std::string::npos) << run.message;
    EXPECT_EQ(readFile(p.file), oldBytes);
    EXPECT_EQ(stateOf(p.file).ino, before.ino);
    EXPECT_EQ(scene.entries(scene.root()), sorted(QStringList(entries) << "in.json"));
}

INSTANTIATE_TEST_SUITE_P(Refusals, SaveRefusal,
                         ::testing::Combine(::testing::ValuesIn(kRefusals),
                                            ::testing::Values(Via::Core, Via::Cli)),
                         [](const ::testing::TestParamInfo<SaveRefusal::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Via::Core ? "_Core" : "_Cli");
                         });

// A write that the system stops part-way (RLIMIT_FSIZE below 12000 bytes), on both paths.
class SaveCutShort : public ::testing::TestWithParam<std::tuple<TargetCase, Via>> {};

Prepared plain32000(Scene& s) {
    makeFile(s.path("f.dat"), 32000, 0644);
    return {s.path("f.dat"), s.path("f.dat"), How::Replaced, {}, {}};
}

TEST_P(SaveCutShort, PutsTheOldBytesBackAndSaysWhy) {
    const auto& [target, via] = GetParam();
    Scene scene;
    const Prepared p = target.prepare(scene);
    const QByteArray oldBytes = readFile(p.file);
    const FileState before = stateOf(p.file);
    const QStringList entries = scene.entries(scene.root());
    writeFile(scene.path("in.json"), kJson);

    const SaveRun run = via == Via::Core ? saveWithCore(p.save, p.who, 4000)
                                         : saveWithCli(scene.path("in.json"), p.save, p.who, 4000);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.message.find("File too large"), std::string::npos) << run.message;
    EXPECT_NE(run.message.find("Nothing was saved"), std::string::npos) << run.message;
    EXPECT_EQ(readFile(p.file), oldBytes);
    const FileState after = stateOf(p.file);
    EXPECT_EQ(after.ino, before.ino);
    EXPECT_EQ(after.links, before.links);
    EXPECT_EQ(scene.entries(scene.root()), sorted(QStringList(entries) << "in.json"));
}

const TargetCase kCutShort[] = {{"InPlace", hardLinked}, {"ByRename", plain32000}};

INSTANTIATE_TEST_SUITE_P(Paths, SaveCutShort,
                         ::testing::Combine(::testing::ValuesIn(kCutShort),
                                            ::testing::Values(Via::Core, Via::Cli)),
                         [](const ::testing::TestParamInfo<SaveCutShort::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Via::Core ? "_Core" : "_Cli");
                         });

TEST(SaveProgress, FollowsTheBytesThatReachedTheFile) {
    Scene scene;
    const auto values = [](int first, int last) {
        std::vector<int> v;
        for (int x = first; x <= last; x += 20) {
            v.push_back(x);
        }
        return v;
    };
    std::vector<int> seen;
    const auto record = [&](int value) { seen.push_back(value); };
    ASSERT_TRUE(FrontLineFile::save(table(), scene.path("new.dat"), record));
    EXPECT_EQ(seen, values(21, 12001));  // after each of the 600 records

    // A table that the file cannot hold reports no progress and writes nothing.
    seen.clear();
    FrontLineTable unsavable = table();
    unsavable.at(2, 6) = {8192, 5, 0};
    EXPECT_FALSE(FrontLineFile::save(unsavable, scene.path("refused.dat"), record));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(QFileInfo::exists(scene.path("refused.dat")));

    // Written in place up to the limit of 4000 bytes: the bar stops at the 200th record.
    seen.clear();
    hardLinked(scene);
    const Result<void> cut = [&] {
        const ScopedFileSizeLimit limit(4000);
        return FrontLineFile::save(table(), scene.path("f.dat"), record);
    }();
    ASSERT_FALSE(cut);
    EXPECT_EQ(seen, values(21, 4001));
}

TEST(SaveTemporaries, TheNextSaveRemovesALeftoverOfItsFileAndNothingElse) {
    Scene scene;
    makeFile(scene.path("f.dat"), 20000, 0644);
    const QString leftover = QString::fromUtf8(TempCopy::nameFor("f.dat"));
    // A killed save's leftover, and names that are not that one: a user's own file, another
    // file's leftover, the form of an older version.
    const QStringList kept = {".korvane-save-backup",
                              QString::fromUtf8(TempCopy::nameFor("other.dat")),
                              ".korvane-save-Ab12Cd", "korvane-save-f.dat"};
    const QStringList made = QStringList(kept) << leftover;
    for (const QString& name : made) {
        makeFile(scene.path(name), 10, 0600);
    }
    EXPECT_EQ(leftover.size(), 25);  // short, so that a name of 255 bytes still has one
    EXPECT_NE(TempCopy::nameFor("f.dat"), TempCopy::nameFor("g.dat"));

    ASSERT_TRUE(FrontLineFile::save(table(), scene.path("f.dat")));
    EXPECT_EQ(sorted(scene.entries(scene.root())), sorted(QStringList(kept) << "f.dat"));

    // A symbolic link at that name is nobody's leftover of ours: it stays, and so does what it
    // leads to.
    makeFile(scene.path("victim"), 10, 0600);
    const QByteArray victim = readFile(scene.path("victim"));
    ASSERT_EQ(::symlink("victim", native(scene.path(leftover)).constData()), 0);
    ASSERT_TRUE(FrontLineFile::save(table(), scene.path("f.dat")));
    struct stat link {};
    ASSERT_EQ(::lstat(native(scene.path(leftover)).constData(), &link), 0) << "the link went";
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(readFile(scene.path("victim")), victim);
    EXPECT_EQ(readFile(scene.path("f.dat")).left(12000), newArea());
    ::unlink(native(scene.path(leftover)).constData());
    ::unlink(native(scene.path("victim")).constData());

    // Another user's file at that name stays too (a root save in a shared folder); the save
    // then writes in place.
    if (isRoot()) {
        makeFile(scene.path(leftover), 10, 0600);
        ::chown(native(scene.path(leftover)).constData(), kOther, kOther);
        const ino_t inode = stateOf(scene.path("f.dat")).ino;
        ASSERT_TRUE(FrontLineFile::save(table(), scene.path("f.dat")));
        EXPECT_EQ(stateOf(scene.path("f.dat")).ino, inode);
        EXPECT_EQ(readFile(scene.path(leftover)).size(), 10);
        EXPECT_EQ(readFile(scene.path("f.dat")).left(12000), newArea());
    }
}

// Other programs at work on the same file while it is saved.

// Appends numbered records to a file, opening it anew for each, until told to stop.
class Appender {
  public:
    explicit Appender(const QString& path) : m_path(native(path)) {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
                if (fd < 0) {
                    continue;
                }
                const std::string record = "<record " + std::to_string(m_count) + ">";
                if (::write(fd, record.data(), record.size()) == ssize_t(record.size())) {
                    ++m_count;
                }
                ::close(fd);
            }
        });
    }
    ~Appender() { stop(); }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    int count() const { return m_count.load(); }

    int stop() {
        m_stop.store(true);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_count;
    }

  private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    std::thread m_thread;
};

TEST(SaveBesideOtherPrograms, AppendsToTheTailAreNeverLost) {
    Scene scene;
    const QString file = scene.path("f.dat");
    makeFile(file, 20000, 0644);

    // A program that keeps the file open: its later records go where the file is.
    const int held = ::open(native(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(FrontLineFile::save(table(), file));
    ASSERT_EQ(::write(held, "<late record>", 13), 13);
    ::close(held);
    EXPECT_EQ(readFile(file).left(12000), newArea());
    EXPECT_TRUE(readFile(file).endsWith("<late record>"));

    // A program that opens the file for each record, while it is saved again and again.
    // The saves go on past kSaves, for a bounded time, until it has appended during them.
    Appender appender(file);
    ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return appender.count() > 0; }))
        << "the appender never wrote";
    constexpr int kSaves = 60;
    const int before = appender.count();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int saves = 0;
    int saved = 0;
    while (saves < kSaves ||
           (appender.count() == before && std::chrono::steady_clock::now() < end)) {
        saved += FrontLineFile::save(table(), file) ? 1 : 0;
        ++saves;
    }
    const int records = appender.stop();
    EXPECT_EQ(saved, saves);
    EXPECT_GT(records, before) << "nothing was appended during the saves";
    const QByteArray tail = readFile(file).mid(20000);
    int lost = 0;
    for (int k = 0; k < records; ++k) {
        lost += tail.contains(QByteArray("<record ") + QByteArray::number(k) + ">") ? 0 : 1;
    }
    std::cout << "appender: " << records << " records during " << saves << " saves, " << lost
              << " lost\n";
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(readFile(file).left(12000), newArea());
}

TEST(SaveBesideOtherPrograms, TwoSavesAtOnceTakeTurns) {
    // The first save writes in place, is cut short by a file-size limit and dawdles before it
    // puts the old bytes back; the second must not run in between, or the first would put the
    // old bytes back over the second's.
    Scene scene;
    const QString file = scene.path("f.dat");
    const QByteArray old = pattern(20000, 9);
    writeFile(file, old);
    ::link(native(file).constData(), native(scene.path("second.dat")).constData());
    writeFile(scene.path("in.json"), kJson);
    int started[2];
    int goOn[2];
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(goOn, O_CLOEXEC), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        const rlimit limit{4000, 4000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FrontLineTable other;
        other.at(5, 5) = {5, 5, 1};
        bool told = false;
        const Result<void> saved = FrontLineFile::save(other, file, [&](int) {
            if (!told) {
                told = ::write(started[1], "s", 1) == 1;
                char go = 0;
                ::read(goOn[0], &go, 1);  // until the second save waits for the lock
            }
        });
        ::_exit(saved ? 0 : 1);
    }
    ::close(started[1]);
    ::close(goOn[0]);
    char byte = 0;
    ASSERT_EQ(::read(started[0], &byte, 1), 1) << "the first save did not start";
    ::close(started[0]);
    // The first goes on once the second waits for the lock, or after a while if that is not
    // seen (then the second may come too late to meet it, and the test shows less).
    const ino_t inode = stateOf(file).ino;
    std::thread release([&] {
        const bool met =
            within(std::chrono::seconds(5), [&] { return anotherWaitsForTheLock(inode, first); });
        std::cout << "two saves: the second " << (met ? "was seen waiting" : "was not seen")
                  << "\n";
        ::write(goOn[1], "g", 1);
    });
    const SaveRun second = saveWithCli(scene.path("in.json"), file);
    release.join();
    ::close(goOn[1]);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the first save should have failed";
    EXPECT_TRUE(second.ok) << second.message;
    EXPECT_EQ(readFile(file), newArea() + old.mid(12000));
}

TEST(SaveLimits, AFileSizeLimitAboveTheAreaSavesInPlaceWhereNoCopyFits) {
    for (const Via via : {Via::Core, Via::Cli}) {
        SCOPED_TRACE(via == Via::Core ? "core" : "frntline build");
        Scene scene;
        const QString file = scene.path("f.dat");
        const QByteArray old = pattern(32000, 4);
        writeFile(file, old);
        writeFile(scene.path("in.json"), kJson);
        const ino_t inode = stateOf(file).ino;
        const SaveRun run = via == Via::Core ? saveWithCore(file, {}, 20000)
                                             : saveWithCli(scene.path("in.json"), file, {}, 20000);
        EXPECT_TRUE(run.ok) << run.message;
        EXPECT_EQ(readFile(file), newArea() + old.mid(12000));
        EXPECT_EQ(stateOf(file).ino, inode);
        EXPECT_EQ(scene.entries(scene.root()), (QStringList{"f.dat", "in.json"}));
    }
}

TEST(SaveFolders, AnAppendOnlyFolderIsWrittenInPlaceAndLeftAsItWas) {
    Scene scene;
    QDir(scene.root()).mkdir("log");
    const QString folder = scene.path("log");
    const QString file = folder + "/f.dat";
    const QByteArray old = pattern(20000, 2);
    writeFile(file, old);
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    const bool made = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags |= FS_APPEND_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    const int why = errno;
    if (!made) {
        ::close(fd);
        GTEST_SKIP() << "this file system or user cannot make a folder append-only: "
                     << std::strerror(why);
    }
    const ino_t inode = stateOf(file).ino;
    const Result<void> saved = FrontLineFile::save(table(), file);
    const Result<void> again = FrontLineFile::save(table(), file);
    flags &= ~FS_APPEND_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_TRUE(saved) << saved.error().toStdString();
    EXPECT_TRUE(again) << again.error().toStdString();
    EXPECT_EQ(readFile(file), newArea() + old.mid(12000));
    EXPECT_EQ(stateOf(file).ino, inode);
    EXPECT_EQ(scene.entries(folder), QStringList{"f.dat"});
}

TEST(SaveFolders, WhatIsNoRegularFileIsNotEvenOpened) {
    // A FIFO with a reader waiting: opening it for writing would let the reader go on.
    Scene scene;
    const QString fifo = scene.path("pipe.dat");
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
    int opened[2];
    ASSERT_EQ(::pipe2(opened, O_CLOEXEC), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        const int fd = ::open(native(fifo).constData(), O_RDONLY);  // waits for a writer
        ::write(opened[1], "o", 1);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    ::close(opened[1]);
    ASSERT_TRUE(within(std::chrono::seconds(20), [&] {
        const long call = blockedIn(reader);
        return call == SYS_openat || call == SYS_open;
    })) << "the reader never waited in open";
    const Result<void> saved = FrontLineFile::save(table(), fifo);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().indexOf("is not a regular file"), -1) << saved.error().toStdString();
    pollfd wait{opened[0], POLLIN, 0};
    EXPECT_EQ(::poll(&wait, 1, 200), 0) << "the save opened the FIFO";
    ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
    ::close(opened[0]);
}

TEST(SaveFolders, AFolderSwappedDuringASaveNeverGetsTheCopy) {
    // While root saves a user's file, the user swaps the file's folder with another folder of
    // hers again and again: root's copy of the file must never appear in that other folder.
    if (!needsRoot().isEmpty()) {
        GTEST_SKIP() << needsRoot().toStdString();
    }
    Scene scene;
    QDir(scene.root()).mkpath("home/b");
    QDir(scene.root()).mkpath("home/evil/f.dat");  // there, the name is a folder: no file
    for (const char* folder : {"home", "home/b", "home/evil", "home/evil/f.dat"}) {
        ::chown(native(scene.path(folder)).constData(), kUser, kUser);
    }
    const QString file = scene.path("home/b/f.dat");
    makeFile(file, 20000, 0644);
    ::chown(native(file).constData(), kUser, kUser);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, native(scene.path("home/evil")).constData(),
                                  IN_CREATE | IN_MOVED_TO),
              0);
    int stop[2];
    int started[2];
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        ::close(stop[1]);
        if (::setresgid(kUser, kUser, kUser) != 0 || ::setresuid(kUser, kUser, kUser) != 0) {
            ::_exit(90);
        }
        const QByteArray b = native(scene.path("home/b"));
        const QByteArray evil = native(scene.path("home/evil"));
        pollfd told{stop[0], POLLIN, 0};
        bool first = true;
        while (::poll(&told, 1, 0) == 0) {
            if (::renameat2(AT_FDCWD, b.constData(), AT_FDCWD, evil.constData(), RENAME_EXCHANGE) ==
                    0 &&
                first) {
                first = ::write(started[1], "s", 1) != 1;
            }
        }
        ::_exit(0);
    }
    ::close(stop[0]);
    ::close(started[1]);
    const QByteArray area = newArea();
    char byte = 0;
    ASSERT_EQ(::read(started[0], &byte, 1), 1) << "the user did not start swapping";
    // Most attempts find the folder named f.dat and are refused at once; up to a hundred get
    // through in the time given, fewer on a loaded machine, and at least one must.
    int saved = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (int i = 0; i < 20000 && saved < 100 && std::chrono::steady_clock::now() < end; ++i) {
        saved += SafeSave::write(area, file, SafeSave::Tail::Keep) ? 1 : 0;
    }
    ::close(stop[1]);
    int status = 0;
    ::waitpid(swapper, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    int copies = 0;
    alignas(inotify_event) char events[65536];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            copies += event->len > 0 && std::strncmp(event->name, ".korvane-save-", 14) == 0;
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    ::close(started[0]);
    std::cout << "swapped folders: " << saved << " saves got through\n";
    EXPECT_GE(saved, 1) << "no save got through: nothing was tested";
    EXPECT_EQ(copies, 0) << "root's copy appeared in the other folder";
}

TEST(SaveFolders, AnImmutableFileIsRefusedAndLeftAsItWas) {
    Scene scene;
    // Root ignores permissions, but not an immutable file: the rename over it must fail.
    const QByteArray old(12000, '\x24');
    writeFile(scene.path("FRNTLINE.DAT"), old);
    const QByteArray target = QFile::encodeName(scene.path("FRNTLINE.DAT"));
    if (std::system(("chattr +i '" + target + "' 2>/dev/null").constData()) != 0) {
        GTEST_SKIP() << "this file system (or this user) cannot make files immutable";
    }
    const auto error = FrontLineFile::save(table(), scene.path("FRNTLINE.DAT"));
    std::system(("chattr -i '" + target + "'").constData());
    ASSERT_FALSE(error);
    EXPECT_TRUE(error.error().contains(scene.path("FRNTLINE.DAT"))) << error.error().toStdString();
    EXPECT_TRUE(error.error().contains("Operation not permitted")) << error.error().toStdString();
    EXPECT_EQ(readFile(scene.path("FRNTLINE.DAT")), old);
    EXPECT_EQ(scene.entries(scene.root()), QStringList{"FRNTLINE.DAT"});
}

// A small file system of its own, filled to the last block.
class FullDisk : public ::testing::Test {
  protected:
    Scene scene;
    QString disk;
    bool mounted = false;

    void SetUp() override {
        disk = scene.path("disk");
        QDir(scene.root()).mkdir("disk");
        if (!isRoot()) {
            GTEST_SKIP() << "needs root to mount a small file system";
        }
        if (::mount("korvane-test", native(disk).constData(), "tmpfs", 0, "size=256k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            ::umount2(native(disk).constData(), MNT_DETACH);
        }
    }
    void fill() {
        const int fd =
            ::open(native(disk + "/filler").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        ::close(fd);
    }
};

TEST_F(FullDisk, NoRoomForACopyWritesInPlaceAndNoRoomAtAllLosesNothing) {
    const QString big = disk + "/big.dat";
    const QString small = disk + "/small.dat";
    makeFile(big, 32000, 0644);
    makeFile(small, 100, 0644);
    writeFile(scene.path("in.json"), kJson);
    fill();
    const QByteArray bigBefore = readFile(big);
    const QByteArray smallBefore = readFile(small);
    const ino_t bigInode = stateOf(big).ino;

    for (const Via via : {Via::Core, Via::Cli}) {
        SCOPED_TRACE(via == Via::Core ? "core" : "frntline build");
        // The copy finds no room; the file itself needs none.
        SaveRun run =
            via == Via::Core ? saveWithCore(big) : saveWithCli(scene.path("in.json"), big);
        EXPECT_TRUE(run.ok) << run.message;
        EXPECT_EQ(stateOf(big).ino, bigInode);
        EXPECT_EQ(readFile(big), newArea() + bigBefore.mid(12000));

        // A file that must grow to 12000 bytes cannot.
        run = via == Via::Core ? saveWithCore(small) : saveWithCli(scene.path("in.json"), small);
        EXPECT_FALSE(run.ok);
        EXPECT_NE(run.message.find("No space left on device"), std::string::npos) << run.message;
        EXPECT_NE(run.message.find("Nothing was saved"), std::string::npos) << run.message;
        EXPECT_EQ(readFile(small), smallBefore);
        EXPECT_EQ(scene.entries(disk), (QStringList{"big.dat", "filler", "small.dat"}));
    }
}

// frntline build killed at random moments: a save by rename leaves the old or the new file,
// never a mix; a save in place may tear the record area, never the length or the tail.
struct KillTally {
    int runs = 0;
    int old = 0;
    int fresh = 0;
    int torn = 0;
    int strays = 0;
};

pid_t startBuild(const QString& json, const QString& target) {
    const QByteArray program = frntlineForEveryone();
    const QByteArray jsonArg = native(json);
    const QByteArray targetArg = native(target);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        const char* argv[] = {program.constData(), "build", jsonArg.constData(),
                              targetArg.constData(), nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(91);
    }
    return pid;
}

KillTally killRepeatedly(Scene& scene, bool inPlace, int runs, unsigned seed) {
    KillTally tally;
    const QString target = scene.path("t.dat");
    const QString json = scene.path("in.json");
    writeFile(json, kJson);
    const QByteArray oldBytes = pattern(32000, 5);
    const QByteArray newBytes = newArea() + oldBytes.mid(12000);
    writeFile(target, oldBytes);
    if (inPlace) {
        ::link(native(target).constData(), native(scene.path("second-link.dat")).constData());
    }
    const auto reset = [&] {
        const int fd = ::open(native(target).constData(), O_WRONLY | O_CLOEXEC);
        ::pwrite(fd, oldBytes.constData(), size_t(oldBytes.size()), 0);
        ::close(fd);
    };
    // How long a whole run takes here, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(startBuild(json, target), &status, 0);
    const auto whole = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(readFile(target), newBytes);

    std::mt19937 engine(seed);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 6 / 5);
    for (int i = 0; i < runs; ++i) {
        reset();
        const pid_t pid = startBuild(json, target);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(engine)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ++tally.runs;
        const QByteArray now = readFile(target);
        if (now == oldBytes) {
            ++tally.old;
        } else if (now == newBytes) {
            ++tally.fresh;
        } else if (inPlace && now.size() == oldBytes.size() &&
                   now.mid(12000) == oldBytes.mid(12000)) {
            ++tally.torn;
        } else {
            ADD_FAILURE() << "run " << i << ": the file is " << now.size()
                          << " bytes, neither the old nor the new one";
        }
        // At most the file's one temporary name is left, and the next save removes it.
        for (const QString& name : scene.entries(scene.root())) {
            if (name.startsWith('.')) {
                EXPECT_EQ(native(name), TempCopy::nameFor("t.dat"));
                ++tally.strays;
            }
        }
    }
    reset();
    ::waitpid(startBuild(json, target), &status, 0);
    EXPECT_EQ(readFile(target), newBytes);
    QStringList expected = {"in.json", "t.dat"};
    if (inPlace) {
        expected << "second-link.dat";
    }
    EXPECT_EQ(scene.entries(scene.root()), sorted(expected));
    return tally;
}

TEST(SaveKilled, LeavesTheOldOrTheNewFileAndNeverATruncatedOne) {
    // KORVANE_KILL_RUNS asks for a longer run than CI's, for the figures in the docs.
    const char* asked = std::getenv("KORVANE_KILL_RUNS");
    const int runs = asked ? std::max(1, std::atoi(asked)) : 150;
    for (const bool inPlace : {false, true}) {
        Scene scene;
        const KillTally t = killRepeatedly(scene, inPlace, runs, inPlace ? 7u : 11u);
        const std::string path = inPlace ? "in place" : "by rename";
        std::cout << "killed saves " << path << ": " << t.runs << " runs, " << t.old << " old, "
                  << t.fresh << " new, " << t.torn << " torn record areas, " << t.strays
                  << " stray temporary files\n";
        ::testing::Test::RecordProperty(inPlace ? "inPlaceTorn" : "renameTorn", t.torn);
        EXPECT_EQ(t.old + t.fresh + t.torn, t.runs);
        if (!inPlace) {
            EXPECT_EQ(t.torn, 0);
        }
    }
}

}  // namespace

// Other programs on the same file: one that holds the save's lock past the wait, one that
// changes the file while the copy is made.
TEST(SaveBesideOtherPrograms, ALockHeldPastTheWaitOrAChangeDuringTheCopyIsSaidAndKept) {
    Scene scene;
    const QString file = scene.path("f.dat");
    makeFile(file, 20000, 0644);
    const QByteArray before = readFile(file);
    const ino_t inode = stateOf(file).ino;
    {
        // Another save's lock, held for longer than a save waits (10 s).
        const int other = ::open(native(file).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        const Result<void> busy = FrontLineFile::save(table(), file);
        ::close(other);
        ASSERT_FALSE(busy);
        EXPECT_TRUE(busy.error().contains("is being saved by another program"))
            << busy.error().toStdString();
        EXPECT_EQ(readFile(file), before);
    }
    // Appended to by another program while the copy is written: the change is kept, in the
    // file by its name. (The writer is a thread of its own: the save's lease holds its open
    // until the save lets go.)
    std::atomic<bool> appended{false};
    std::atomic<pid_t> writing{0};
    std::thread writer;
    const Result<void> saved = FrontLineFile::save(table(), file, [&](int) {
        if (!writer.joinable()) {
            writer = std::thread([&] {
                writing = pid_t(::syscall(SYS_gettid));
                const int fd = ::open(native(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
                appended = fd >= 0 && ::write(fd, "<change>", 8) == 8;
                ::close(fd);
            });
            // Until the writer has written, or waits in its open for the save to let go.
            within(std::chrono::seconds(5), [&] {
                return appended.load() || (writing.load() != 0 && blockedIn(writing) == SYS_openat);
            });
        }
    });
    writer.join();
    ASSERT_TRUE(appended);
    // Written in place instead, around the change.
    EXPECT_TRUE(saved) << saved.error().toStdString();
    EXPECT_EQ(stateOf(file).ino, inode) << "the changed file was replaced by the copy";
    EXPECT_EQ(readFile(file).left(12000), newArea());
    EXPECT_EQ(readFile(file).mid(12000), before.mid(12000) + "<change>");
}

TEST(SaveExpectations, WhatTheWriterExpectsAtTheNameIsCheckedBeforeAnythingIsWritten) {
    using SafeSave::Expected;
    const QByteArray a(12000, 'a');
    const QByteArray b(12000, 'b');
    const struct {
        const char* what;
        std::optional<QByteArray> there;  // none: no file at the name
        Expected expected;
        bool written;
    } cases[] = {
        {"anything, over a file", a, Expected(), true},
        {"anything, where there is none", std::nullopt, Expected(), true},
        {"the file read, as it was", a, Expected::startingWith(a), true},
        {"the file read, changed since", a, Expected::startingWith(b), false},
        {"the file read, removed since", std::nullopt, Expected::startingWith(a), false},
        {"no file, and none came", std::nullopt, Expected::absent(), true},
        {"no file, and one came", a, Expected::absent(), false},
        {"an empty file, as it was", QByteArray(), Expected::startingWith({}), true},
        {"an empty file, removed since", std::nullopt, Expected::startingWith({}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        const QString file = temp.filePath("f.dat");
        if (c.there) {
            writeFile(file, *c.there);
        }
        const SafeSave::Outcome saved =
            SafeSave::write(QByteArray(12000, 'n'), file, SafeSave::Tail::Keep, {}, c.expected);
        EXPECT_EQ(bool(saved), c.written);
        if (c.written) {
            EXPECT_EQ(readFile(file), QByteArray(12000, 'n'));
        } else {
            EXPECT_EQ(saved.error().failedAt, SafeSave::Step::Stale);
            EXPECT_EQ(QFile::exists(file), c.there.has_value());
            if (c.there) {
                EXPECT_EQ(readFile(file), *c.there);
            }
        }
    }
}
