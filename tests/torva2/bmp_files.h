// The bitmap writer of the tests, and a scratch drive T: for the files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/dos.h"
#include "tests/support/bmp.h"
#include "tests/support/scratch_dir.h"

namespace torva2_test {

using petal_test::MakeBmp;

// A scratch directory mapped as drive T: for the length of a test, whose
// fixture gives the drive map back.
class ScratchDrive {
public:
    ScratchDrive() { layer::dos::SetDrive('T', dir_.path().string()); }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    // Writes the file and gives its DOS path, "T:\NAME".
    std::string write(const std::string& name, const std::string& bytes) const {
        dir_.write(name, bytes);
        return "T:\\" + name;
    }
    // The file's path on the host.
    std::string host(const std::string& name) const { return (dir_ / name).string(); }

private:
    petal_test::ScratchDir dir_;
};

}  // namespace torva2_test
