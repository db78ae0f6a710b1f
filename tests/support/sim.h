// Running petal-sim from a test: a scratch directory, a script, and what the
// run printed and returned.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/bmp.h"
#include "tests/support/scratch_dir.h"

namespace petal_test {

struct SimResult {
    int exitCode = -1;
    std::string out;  // trace and spy lines
    std::string err;
};

// Runs petal-sim with the options, the script (if any) and the command line
// given after "--". Without a --windir option the Windows directory is the
// scratch directory's "windows". The run's working directory is "/", so the
// program starts on C:\ unless one is given.
SimResult RunSim(const ScratchDir& dir, const std::vector<std::string>& options, const std::string& script,
                 const std::string& commandLine, const std::string& workingDirectory = "/");

// Runs petal-sim with exactly these arguments, nothing added.
SimResult RunSimArgs(const ScratchDir& dir, const std::vector<std::string>& arguments,
                     const std::string& workingDirectory = "/");

// The lines of a spy or trace output that contain every one of the words.
std::vector<std::string> LinesWith(const std::string& out, const std::vector<std::string>& words);

}  // namespace petal_test
