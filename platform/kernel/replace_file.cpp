// Replacing a file so that a reader, a crash or a full disk sees either the
// old file or the new one, whole.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/accounting.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/host_file.h"

namespace layer::dos {

namespace {

// Links deeper than this are a loop, as the host's own limit says.
constexpr int kMaxLinks = 40;
// A new file may hold the encoded password: readable by its owner only.
constexpr mode_t kOwnerOnlyMode = 0600;
// Tries at a temporary file: another writer's cleanup can take one that is
// not locked yet.
constexpr int kTempAttempts = 3;

WriteStepHook writeStepHook = nullptr;

void Step(WriteStep step) {
    if (writeStepHook) writeStepHook(step);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncDirectory(const std::string& dir) {
    host::UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename has happened; a directory that cannot be synced only makes
    // it less certain to survive a power cut.
    if (fd) fsync(fd.get());
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a symbolic link may be followed: it belongs to the user, or to
// the owner of the directory it is in. Anyone else's link in a directory
// that others may write in may have been planted there to turn a write of
// ours onto another file of the user's; this is the kernel's
// protected_symlinks rule, kept whatever the host's setting, and in every
// directory, since only where others may write can such a link appear.
bool MayFollow(const std::string& link, const struct stat& st) {
    if (st.st_uid == geteuid()) return true;
    struct stat dir;
    return stat(DirectoryOf(link).c_str(), &dir) == 0 && dir.st_uid == st.st_uid;
}

}  // namespace

std::optional<std::string> FileBehindLinks(std::string path) {
    for (int depth = 0; depth <= kMaxLinks; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        if (!MayFollow(path, st)) return std::nullopt;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return std::nullopt;
        link.resize(static_cast<size_t>(n));
        path = link[0] == '/' ? link : DirectoryOf(path) + "/" + link;
    }
    return std::nullopt;
}

namespace {

// The temporary file, removed again unless it was renamed into place. It is
// locked for as long as it lives: that tells a writer of this process or of
// another that it is in use.
class TempFile {
public:
    explicit TempFile(std::string pathTemplate) : path_(std::move(pathTemplate)) {
        for (int attempt = 0; attempt < kTempAttempts && !created_; ++attempt) {
            std::string name = path_;
            host::UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
            if (!fd) return;
            // Held by another writer's cleanup: that one removes it. A file
            // system without locks gets no cleanup and no lock.
            if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
            struct stat st;
            if (fstat(fd.get(), &st) != 0) {
                unlink(name.c_str());
                return;
            }
            if (st.st_nlink == 0) continue;  // a cleanup took it before the lock
            path_ = std::move(name);
            fd_ = std::move(fd);
            created_ = true;
        }
    }
    ~TempFile() {
        if (created_ && !kept_) unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool ok() const { return created_; }
    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::string path_;
    host::UniqueFd fd_;
    bool created_ = false;
    bool kept_ = false;
};

// "." + base + "." and six characters: the name of a temporary file for base.
bool IsTempName(std::string_view name, std::string_view base) {
    constexpr size_t kSuffix = 6;
    return name.size() == base.size() + 2 + kSuffix && name[0] == '.' && name.substr(1, base.size()) == base &&
           name[base.size() + 1] == '.';
}

// Removes what writers killed half-way left behind: temporary files for base
// that nobody holds locked. A live writer holds its lock until its file is
// renamed or removed, so its file is never taken.
void RemoveLeftovers(const std::string& dir, const std::string& base) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
    if (!listing) return;
    while (const dirent* entry = readdir(listing.get())) {
        if (!IsTempName(entry->d_name, base)) continue;
        std::string path = (dir == "/" ? "" : dir) + "/" + entry->d_name;
        host::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held;
        struct stat named;
        if (!fd || fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != geteuid()) continue;
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // The name must still be the file that was locked.
        if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            unlink(path.c_str());
        }
    }
}

}  // namespace

WriteStepHook SetWriteStepHook(WriteStepHook hook) {
    WriteStepHook previous = writeStepHook;
    writeStepHook = hook;
    return previous;
}

bool CanReplaceFile(const std::string& hostPath) {
    std::optional<std::string> target = FileBehindLinks(hostPath);
    if (!target) return false;
    std::string dir = DirectoryOf(*target);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK | X_OK) != 0) return false;
    if (stat(target->c_str(), &st) != 0) return errno == ENOENT;
    // A read-only file stays as it is, although the folder would let it be
    // replaced.
    return S_ISREG(st.st_mode) && access(target->c_str(), W_OK) == 0;
}

bool ReplaceFile(const std::string& hostPath, std::string_view bytes, FileAccess readers) {
    if (!Accounting::instance().allow(Resource::FileWrite) || !CanReplaceFile(hostPath)) return false;
    std::optional<std::string> target = FileBehindLinks(hostPath);
    if (!target) return false;
    std::string dir = DirectoryOf(*target);
    size_t slash = target->rfind('/');
    std::string base = slash == std::string::npos ? *target : target->substr(slash + 1);
    if (base.empty()) return false;

    RemoveLeftovers(dir, base);
    // The hidden name keeps the temporary file out of directory listings and
    // out of the case-insensitive name lookup. It is made readable by its
    // owner alone, and given its mode before any byte is written: a file
    // that holds a password is never readable by others, not for a moment.
    TempFile temp((dir == "/" ? "" : dir) + "/." + base + ".XXXXXX");
    if (!temp.ok()) return false;
    struct stat old;
    bool exists = stat(target->c_str(), &old) == 0;
    mode_t mode = exists && readers == FileAccess::AsItWas ? old.st_mode & 07777 : kOwnerOnlyMode;
    if (fchmod(temp.fd(), mode) != 0) return false;
    // Only root can give the file back to its owner; anyone else owns
    // what they write.
    bool otherOwner = exists && (old.st_uid != geteuid() || old.st_gid != getegid());
    if (geteuid() == 0 && otherOwner && fchown(temp.fd(), old.st_uid, old.st_gid) != 0) return false;
    if (!WriteAll(temp.fd(), bytes)) return false;
    Step(WriteStep::TempWritten);
    if (fsync(temp.fd()) != 0) return false;
    Step(WriteStep::Synced);
    // The file stays open, and so locked, until it has its final name.
    if (rename(temp.path().c_str(), target->c_str()) != 0) return false;
    temp.keep();
    Step(WriteStep::Renamed);
    SyncDirectory(dir);
    return true;
}

}  // namespace layer::dos
