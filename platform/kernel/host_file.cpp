#include "platform/kernel/host_file.h"

#include <fcntl.h>

#include <cstdint>

namespace layer::host {

std::optional<RegularFile> OpenRegularFile(const std::string& hostPath) {
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer, and of
    // a device from waiting for it to be ready; O_NOCTTY keeps a terminal
    // from becoming ours. fstat then decides on what was actually opened.
    UniqueFd fd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    RegularFile file{std::move(fd), {}};
    if (fstat(file.fd.get(), &file.st) != 0) return std::nullopt;
    if (!S_ISREG(file.st.st_mode)) {
        errno = EINVAL;
        return std::nullopt;
    }
    // Reads of a regular file never wait anyway; clear the flag so that the
    // descriptor behaves as any other wherever it is handed.
    int flags = fcntl(file.fd.get(), F_GETFL);
    if (flags < 0 || fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return std::nullopt;
    return file;
}

std::optional<std::string> ReadRegularFile(const std::string& hostPath, size_t maxBytes, struct stat* st) {
    std::optional<RegularFile> file = OpenRegularFile(hostPath);
    if (!file || static_cast<uint64_t>(file->st.st_size) > maxBytes) return std::nullopt;
    std::optional<std::string> bytes = ReadUpTo(file->fd.get(), static_cast<size_t>(file->st.st_size));
    if (bytes && st) *st = file->st;
    return bytes;
}

}  // namespace layer::host
