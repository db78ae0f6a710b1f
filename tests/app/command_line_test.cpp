// petal's own command line: --help, -h and -? print the usage and end;
// anything else goes to the program, where an unknown option means the
// configuration dialog. Run with no display, the dialog's way ends at the
// display, which shows that it was taken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/sim.h"

namespace {

struct Ran {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// petal with the arguments, no display and settings of its own in dir.
Ran RunPetal(const petal_test::ScratchDir& dir, const std::vector<std::string>& args,
             const std::vector<std::string>& moreEnv = {}) {
    std::filesystem::create_directories(dir / "windows");
    std::filesystem::create_directories(dir / "run");
    std::vector<std::string> env{"HOME=" + dir.path().string(), "PETAL_WINDIR=" + (dir / "windows").string(),
                                 "XDG_RUNTIME_DIR=" + (dir / "run").string()};
    env.insert(env.end(), moreEnv.begin(), moreEnv.end());
    for (const char* keep : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(keep)) env.push_back(std::string(keep) + "=" + value);
    std::vector<std::string> argv{PETAL_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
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
    Ran r;
    pid_t pid;
    if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = dir.read("out");
    r.err = dir.read("err");
    return r;
}

TEST(CommandLine, HelpPrintsTheUsageAndEnds) {
    for (const char* option : {"--help", "-h", "-?"}) {
        SCOPED_TRACE(option);
        petal_test::ScratchDir dir;
        Ran r = RunPetal(dir, {option});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind("usage: petal [/s [--root | --window-id ID] | /c]\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("petal(1)"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, AnythingElseGoesToTheProgram) {
    const std::vector<std::vector<std::string>> lines{{"--bogus"}, {"-H"}, {"--help", "me"}, {"/?"}};
    for (const auto& args : lines) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        petal_test::ScratchDir dir;
        Ran r = RunPetal(dir, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("petal: cannot open the display"), std::string::npos) << r.err;
    }
}

// The drive map is read from the settings and from PETAL_DRIVES before
// anything else, in every mode; what cannot be mapped is said.
TEST(CommandLine, DriveMapItemsThatCannotBeMappedAreSaid) {
    for (const char* mode : {"/s", "/c"}) {
        SCOPED_TRACE(mode);
        petal_test::ScratchDir dir;
        dir.write("windows/CONTROL.INI", "[petal]\r\nD=/srv/pics\r\nW=/elsewhere\r\n");
        Ran r = RunPetal(dir, {mode}, {"PETAL_DRIVES=E=/media/cd;junk"});
        EXPECT_NE(r.err.find("petal: CONTROL.INI [petal]: cannot map W=/elsewhere\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("petal: PETAL_DRIVES: cannot map junk\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("D=/srv/pics"), std::string::npos) << r.err;
    }
}

}  // namespace
