#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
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

// What a display adds to the lock's name: "-" and the display without its
// screen, every byte that is not plain in a file name as %XX (a display
// may be a path, as "/tmp/launch-a/org.x:0"); nothing for no display.
std::string DisplaySuffix(const char* display) {
    if (!display || !*display) return {};
    std::string name = display;
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos) {
        const size_t dot = name.find('.', colon);
        if (dot != std::string::npos) name.resize(dot);
    }
    std::string suffix = "-";
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == ':' || c == '.' || c == '_' || c == '-') {
            suffix += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            suffix += escaped;
        }
    }
    return suffix;
}

}  // namespace

InstanceLock AcquireInstanceLock(const char* runtimeDir, const std::string& tmpDir, const char* display) {
    const std::string suffix = DisplaySuffix(display);
    std::string path;
    if (runtimeDir && runtimeDir[0] == '/') {
        path = std::string(runtimeDir) + "/petal" + suffix + ".lock";
    } else {
        std::string dir = tmpDir + "/petal-" + std::to_string(geteuid());
        std::string why;
        if (!TrustedDirectory(dir, &why)) return Untrusted(why);
        path = dir + "/lock" + suffix;
    }
    layer::host::UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd) return Untrusted(path + ": " + std::strerror(errno));
    if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return {State::Acquired, std::move(fd), {}};
    if (errno == EWOULDBLOCK) return {State::HeldByAnother, layer::host::UniqueFd(), {}};
    return Untrusted(path + ": " + std::strerror(errno));
}

}  // namespace petal
