// Running petal-sim from a test: a scratch directory, a script, and what the
// run printed and returned.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace petal_test {

struct SimResult {
    int exitCode = -1;
    std::string out;  // trace and spy lines
    std::string err;
};

// A fresh directory for one test, removed at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// Runs petal-sim with the options, the script (if any) and the command line
// given after "--". Without a --windir option the Windows directory is the
// scratch directory's "windows".
SimResult RunSim(const ScratchDir& dir, const std::vector<std::string>& options, const std::string& script,
                 const std::string& commandLine);

// Runs petal-sim with exactly these arguments, nothing added.
SimResult RunSimArgs(const ScratchDir& dir, const std::vector<std::string>& arguments);

// The lines of a spy or trace output that contain every one of the words.
std::vector<std::string> LinesWith(const std::string& out, const std::vector<std::string>& words);

// A 24-bit bottom-up BMP file of width x height whose pixel (x, y) is
// pixel(x, y) as 0x00RRGGBB.
std::string Bmp24(int width, int height, const std::function<uint32_t(int, int)>& pixel);

// A 24-bit BMP snapshot read back: its size and pixels as 0x00RRGGBB, top row first.
struct Snapshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Snapshot ReadSnapshot(const std::filesystem::path& file);

}  // namespace petal_test
