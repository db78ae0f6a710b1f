#include "platform/host/music_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace layer {

std::FILE* OpenMusicFile(const std::string& hostPath) {
    // Opening a named pipe for reading blocks until a writer comes, and
    // opening a device can act on it: look before opening, and again at
    // what was opened, in case the name changed in between.
    struct stat st{};
    if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

}  // namespace layer
