// petal's own command line: --help, -h and -? print the usage and end;
// anything else goes to the program, where an unknown option means the
// configuration dialog. Run with no display, the dialog's way ends at the
// display, which shows that it was taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/run_petal.h"

namespace {

using petal_test::Ran;
using petal_test::RunPetal;

TEST(CommandLine, HelpPrintsTheUsageAndEnds) {
    for (const char* option : {"--help", "-h", "-?"}) {
        SCOPED_TRACE(option);
        petal_test::ScratchDir dir;
        Ran r = RunPetal(dir, {option});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind("usage: petal [/s [--root | --window-id ID] | /c]\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("petal --list | --add [--effect NAME | --auto] PATH... | --add-music FILE NAME | "
                             "--remove N\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("petal(1)"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, AnythingElseGoesToTheProgram) {
    // Near misses: another case, a word after the option, a slash for the dash.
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
