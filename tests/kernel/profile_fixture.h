// A Windows directory of its own for each profile test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/profile.h"
#include "tests/kernel/temp_dir.h"
#include "tests/support/drive_map.h"

namespace kernel_test {

class ProfileTest : public ::testing::Test {
protected:
    static constexpr const char* kFile = "TEST.INI";

    void SetUp() override { layer::dos::SetWindowsDirectory(windir_.path()); }
    // Nothing written by one test may be written out into the next.
    void TearDown() override { layer::FlushProfileWrites(); }

    std::string hostFile() const { return windir_ / kFile; }
    // A file changed from outside within the same batch and tick may keep its
    // stamp: the batch ends here, as the program's would at its next wait.
    void givenFile(const std::string& bytes) const {
        WriteBytes(hostFile(), bytes);
        Flush();
    }
    // The file on disk once what was written has been written out.
    std::string fileNow() const {
        Flush();
        return ReadBytes(hostFile());
    }

    static std::string Read(LPCSTR section, LPCSTR key, LPCSTR def = "(default)", int size = 4096) {
        std::string buffer(static_cast<size_t>(size) + 1, '#');
        int n = GetPrivateProfileString(section, key, def, buffer.data(), size, kFile);
        EXPECT_EQ(buffer[static_cast<size_t>(n)], '\0');
        return buffer.substr(0, static_cast<size_t>(n));
    }
    static BOOL Write(LPCSTR section, LPCSTR key, LPCSTR value) {
        return WritePrivateProfileString(section, key, value, kFile);
    }
    static BOOL Flush() { return WritePrivateProfileString(nullptr, nullptr, nullptr, kFile); }

    petal_test::DriveMap drives_;
    TempDir windir_;
};

}  // namespace kernel_test
