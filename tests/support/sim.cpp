#include "tests/support/sim.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace petal_test {

namespace {

// A run that hangs is killed after this long, so that it fails its test
// instead of stopping the suite. Runs are on virtual time and end in well
// under a second; this is only a safety net, never a measure.
constexpr int kWatchdogMilliseconds = 120'000;

// Waits for the child; true when the watchdog had to kill it.
bool WaitWatched(pid_t pid, int* status) {
    bool killed = false;
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd ready{pidfd, POLLIN, 0};
        int n;
        do { n = poll(&ready, 1, kWatchdogMilliseconds); } while (n < 0 && errno == EINTR);
        if (n == 0) killed = kill(pid, SIGKILL) == 0;
        close(pidfd);
    }
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {}
    return killed;
}

}  // namespace

SimResult RunSim(const ScratchDir& dir, const std::vector<std::string>& options, const std::string& script,
                 const std::string& commandLine, const std::string& workingDirectory) {
    std::vector<std::string> args;
    // A run never reads or writes the settings of the user running the tests.
    if (std::find(options.begin(), options.end(), "--windir") == options.end()) {
        std::filesystem::create_directories(dir / "windows");
        args.push_back("--windir");
        args.push_back((dir / "windows").string());
    }
    args.insert(args.end(), options.begin(), options.end());
    if (!script.empty()) {
        dir.write("script.txt", script);
        args.push_back("--script");
        args.push_back((dir / "script.txt").string());
    }
    args.push_back("--");
    if (!commandLine.empty()) args.push_back(commandLine);
    return RunSimArgs(dir, args, workingDirectory);
}

SimResult RunSimArgs(const ScratchDir& dir, const std::vector<std::string>& arguments,
                     const std::string& workingDirectory) {
    std::vector<std::string> args{PETAL_SIM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string outFile = (dir / "sim.out").string();
    std::string errFile = (dir / "sim.err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    SimResult r;
    bool hung = false;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        hung = WaitWatched(pid, &status);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = dir.read("sim.out");
    r.err = dir.read("sim.err");
    if (hung) r.err += "petal-sim hung and was killed by the test's watchdog\n";
    return r;
}

std::vector<std::string> LinesWith(const std::string& out, const std::vector<std::string>& words) {
    std::vector<std::string> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        bool all = true;
        for (const std::string& w : words) all = all && line.find(w) != std::string::npos;
        if (all) found.push_back(line);
    }
    return found;
}

}  // namespace petal_test
