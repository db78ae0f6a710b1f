/*
 * Chooses where the lock file goes, opens it and tries once, without waiting, to take an exclusive
 * flock on it. The outcome travels back as a state, and only an acquired lock brings its open
 * descriptor along. The caller must keep that object, since closing the descriptor gives up the
 * lock.
 */
#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace petal {

namespace {

using State = InstanceLock::State;

InstanceLock Untrusted(std::string why) { return {State::Untrusted, layer::host::UniqueFd(), std::move(why)}; }

// The directory of the lock when there is no runtime directory: ours alone,
// or nothing.
bool TrustedDirectory(const std::string& dir, std::string* why) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // lstat looks at the name itself, so a link to a good directory is refused below.
    if (lstat(dir.c_str(), &st) != 0) {
        *why = dir + ": " + std::strerror(errno);
        return false;
    }
    // The mask 07777 covers the setuid, setgid and sticky bits too, so mode 01700 is refused like
    // 0755.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 07777) != 0700) {
        *why = dir + " is not a directory of this user's alone";
        return false;
    }
    return true;
}

}  // namespace

InstanceLock AcquireInstanceLock(const char* runtimeDir, const std::string& tmpDir) {
    std::string path;
    if (runtimeDir && runtimeDir[0] == '/') {
        path = std::string(runtimeDir) + "/petal.lock";
    } else {
        std::string dir = tmpDir + "/petal-" + std::to_string(geteuid());
        std::string why;
        if (!TrustedDirectory(dir, &why)) return Untrusted(why);
        path = dir + "/lock";
    }
    layer::host::UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd) return Untrusted(path + ": " + std::strerror(errno));
    if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return {State::Acquired, std::move(fd), {}};
    if (errno == EWOULDBLOCK) return {State::HeldByAnother, layer::host::UniqueFd(), {}};
    return Untrusted(path + ": " + std::strerror(errno));
}

}  // namespace petal
