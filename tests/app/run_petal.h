// The real petal run as a process, on settings of a scratch directory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace petal_test {

// Runs the petal executable as a child process and hands back its exit status with all it printed.
// RunPetal builds the argument list and the whole environment, sends the child's output to files
// in the scratch directory, blocks until it ends and reads the files back into a Ran. Runs on the
// same directory truncate the same two files, so they must follow one another.
struct Ran {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// petal with the arguments, no display and settings of its own in dir; in
// workingDirectory when one is given, which PWD then names as a shell does.
inline Ran RunPetal(const ScratchDir& dir, const std::vector<std::string>& args,
                    const std::vector<std::string>& moreEnv = {}, const std::string& workingDirectory = "") {
    std::filesystem::create_directories(dir / "windows");
    std::filesystem::create_directories(dir / "run");
    // The child inherits nothing beyond this list, so a variable it needs must be added here or
    // through moreEnv.
    std::vector<std::string> env{"HOME=" + dir.path().string(), "PETAL_WINDIR=" + (dir / "windows").string(),
                                 "XDG_RUNTIME_DIR=" + (dir / "run").string()};
    env.insert(env.end(), moreEnv.begin(), moreEnv.end());
    if (!workingDirectory.empty()) env.push_back("PWD=" + workingDirectory);
    for (const char* keep : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(keep)) env.push_back(std::string(keep) + "=" + value);
    std::vector<std::string> argv{PETAL_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    // These pointers reach into argv and env, so neither may change from here until the spawn.
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string out = (dir / "out").string(), err = (dir / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in order: the output files are opened before the directory changes.
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    Ran r;
    pid_t pid;
    if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by signal 6 gives 128 + 6 = 134; -1 remains when nothing was spawned.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = dir.read("out");
    r.err = dir.read("err");
    return r;
}

}  // namespace petal_test
