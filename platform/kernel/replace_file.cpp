// Replacing a file so that a reader, a crash or a full disk sees either the
// old file or the new one, whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/kernel/dos.h"
#include "platform/kernel/host_file.h"

namespace layer::dos {

namespace {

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

// The temporary file, removed again unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(std::string pathTemplate)
        : path_(std::move(pathTemplate)), fd_(mkostemp(path_.data(), O_CLOEXEC)), created_(fd_) {}
    ~TempFile() {
        if (created_ && !kept_) unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool ok() const { return created_; }
    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    bool close() { return ::close(fd_.release()) == 0; }
    void keep() { kept_ = true; }

private:
    std::string path_;
    host::UniqueFd fd_;
    bool created_;
    bool kept_ = false;
};

// Of a new file: what open() with mode 0666 would give under the umask.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

WriteStepHook SetWriteStepHook(WriteStepHook hook) {
    WriteStepHook previous = writeStepHook;
    writeStepHook = hook;
    return previous;
}

bool ReplaceFile(const std::string& hostPath, std::string_view bytes) {
    size_t slash = hostPath.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
    std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    if (base.empty()) return false;

    // The hidden name keeps the temporary file out of directory listings and
    // out of the case-insensitive name lookup.
    TempFile temp((dir == "/" ? "" : dir) + "/." + base + ".XXXXXX");
    if (!temp.ok() || !WriteAll(temp.fd(), bytes)) return false;
    struct stat old;
    if (stat(hostPath.c_str(), &old) == 0) {
        if (fchmod(temp.fd(), old.st_mode & 07777) != 0) return false;
        // Only root can give the file back to its owner; anyone else owns
        // what they write.
        bool otherOwner = old.st_uid != geteuid() || old.st_gid != getegid();
        if (geteuid() == 0 && otherOwner && fchown(temp.fd(), old.st_uid, old.st_gid) != 0) return false;
    } else if (fchmod(temp.fd(), NewFileMode()) != 0) {
        return false;
    }
    Step(WriteStep::TempWritten);
    if (fsync(temp.fd()) != 0 || !temp.close()) return false;
    Step(WriteStep::Synced);
    if (rename(temp.path().c_str(), hostPath.c_str()) != 0) return false;
    temp.keep();
    Step(WriteStep::Renamed);
    SyncDirectory(dir);
    return true;
}

}  // namespace layer::dos
