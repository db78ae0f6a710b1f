// Small helpers over host file descriptors for the kernel part of the layer.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace layer::host {

// Owns a file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) close(fd_);
            fd_ = other.release();
        }
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up, for a close whose result matters.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Reads up to size bytes of fd from offset on into to; fewer when the file
// is shorter by now. The count read, nothing on a read error.
inline std::optional<size_t> ReadInto(int fd, void* to, size_t size, size_t offset = 0) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, static_cast<char*>(to) + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// Reads up to size bytes from the start of fd; less when the file is
// shorter by now. Nothing on a read error.
inline std::optional<std::string> ReadUpTo(int fd, size_t size) {
    std::string bytes(size, '\0');
    std::optional<size_t> done = ReadInto(fd, bytes.data(), size);
    if (!done) return std::nullopt;
    bytes.resize(*done);
    return bytes;
}

// A regular file open for reading, with what fstat said of it.
struct RegularFile {
    UniqueFd fd;
    struct stat st;
};

// Opens hostPath for reading if it is a regular file, and only then. The
// open never waits: a named pipe (whose open waits for a writer), a device or
// a directory is no file to read and gives nothing, as a missing file does;
// errno then says which (ENOENT, EACCES, ... or EINVAL for what is not a
// regular file). Every read of a host file in the layer goes through here.
std::optional<RegularFile> OpenRegularFile(const std::string& hostPath);

// The whole of a regular file of at most maxBytes (see OpenRegularFile);
// nothing when it cannot be opened, is larger, or a read fails. st, when
// given, receives what fstat said of the file that was read.
std::optional<std::string> ReadRegularFile(const std::string& hostPath, size_t maxBytes, struct stat* st = nullptr);

}  // namespace layer::host
