// The configuration dialog on a screen of two monitors, through petal-sim:
// it opens centred on the monitor that holds the pointer.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sim.h"

namespace {

using petal_test::LinesWith;
using petal_test::RunSim;
using petal_test::ScratchDir;

TEST(ConfigurationOnMonitors, TheDialogOpensOnThePointersMonitor) {
    struct Case {
        const char* cursor;
        const char* place;  // of the 544 x 256 dialog
    };
    // A monitor of 1000 x 600 and, right of it, one of 600 x 400 a hundred rows down.
    const Case cases[] = {
        {"1300,300", "-> 1028 172"},
        {"300,300", "-> 228 172"},
        {"1300,550", "-> 1028 172"},  // below the right monitor: the nearest
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        auto r = RunSim(dir,
                        {"--screen", "1600x600", "--monitor", "0,0,1000x600", "--monitor", "1000,100,600x400",
                         "--cursor", c.cursor, "--trace", "--until", "500"},
                        "", "/c");
        const auto lines = LinesWith(r.out, {"EngineInitDialog"});
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_NE(lines[0].find(c.place), std::string::npos) << c.cursor << ": " << lines[0];
    }
}

}  // namespace
