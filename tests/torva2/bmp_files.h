// Small bitmap files written by the tests, and a scratch drive T: for them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/dos.h"

namespace torva2_test {

inline void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A bottom-up BMP with an info header. bpp 8: pixels are indices into table
// (XRGB entries); bpp 24: pixels are XRGB values. rows[0] is the top row.
inline std::string MakeBmp(int bpp, const std::vector<std::vector<uint32_t>>& rows,
                           const std::vector<uint32_t>& table = {}) {
    int height = static_cast<int>(rows.size());
    int width = static_cast<int>(rows[0].size());
    int stride = (width * bpp / 8 + 3) / 4 * 4;
    uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size()) * 4;
    std::string s = "BM";
    Put32(s, offset + static_cast<uint32_t>(stride * height));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(width));
    Put32(s, static_cast<uint32_t>(height));
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(bpp));
    Put32(s, 0);
    Put32(s, static_cast<uint32_t>(stride * height));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, static_cast<uint32_t>(table.size()));
    Put32(s, 0);
    for (uint32_t c : table) Put32(s, c);  // blue, green, red, 0
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (uint32_t p : rows[y]) {
            if (bpp == 8) {
                row += static_cast<char>(p);
            } else {
                row += static_cast<char>(p & 0xFF);
                row += static_cast<char>((p >> 8) & 0xFF);
                row += static_cast<char>((p >> 16) & 0xFF);
            }
        }
        row.resize(static_cast<size_t>(stride), '\0');
        s += row;
    }
    return s;
}

// A scratch directory mapped as drive T: for the length of a test.
class ScratchDrive {
public:
    ScratchDrive() {
        std::string pattern = (std::filesystem::temp_directory_path() / "petal-torva2-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        layer::dos::SetDrive('T', dir_);
    }
    ~ScratchDrive() {
        layer::dos::SetDrive('T', "");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    // Writes the file and gives its DOS path, "T:\NAME".
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
        return "T:\\" + name;
    }
    // The file's path on the host.
    std::string host(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

}  // namespace torva2_test
