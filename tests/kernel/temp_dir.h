// Reading and writing whole files in the tests on real files.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch_dir.h"

namespace kernel_test {

using TempDir = petal_test::ScratchDir;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Host names are UTF-8 while narrow literals are Shift-JIS.
inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

}  // namespace kernel_test
