// Host paths compared by their names alone, as the kernel does wherever it
// must not touch a drive's media to tell where a path lies.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace layer::host {

// The absolute, lexically normal form of a path, without a trailing slash.
inline std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    std::string s = std::filesystem::absolute(path, ec).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Whether path is dir or lies below it; both in AbsolutePath's form.
inline bool IsBelow(const std::string& path, const std::string& dir) {
    if (dir == "/") return path.starts_with('/');
    return path == dir || (path.starts_with(dir) && path[dir.size()] == '/');
}

}  // namespace layer::host
