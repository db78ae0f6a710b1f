// petal-sim's own contract, as the README gives it: what it refuses on its
// command line and in a script (exit 2 with the reason and the usage, before
// the program runs), and the order of things that fall at the same time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sim.h"

namespace {

using petal_test::LinesWith;
using petal_test::ReadSnapshot;
using petal_test::RunSim;
using petal_test::RunSimArgs;
using petal_test::ScratchDir;
using petal_test::SimResult;

constexpr int kUsage = 2;

struct Refusal {
    std::vector<std::string> args;  // petal-sim's whole command line
    std::string reason;             // what it says on standard error
};

void PrintTo(const Refusal& r, std::ostream* os) {
    for (const std::string& a : r.args) *os << a << ' ';
}

void ExpectRefused(const SimResult& r, const std::string& reason) {
    EXPECT_EQ(r.exitCode, kUsage) << r.err;
    EXPECT_NE(r.err.find("petal-sim: " + reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: petal-sim"), std::string::npos) << r.err;
    // Nothing of the program ran.
    EXPECT_EQ(r.out, "");
}

class CommandLineRefused : public testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefused, WithTheReasonAndTheUsage) {
    ScratchDir dir;
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args)
        if (a == "DIR") a = dir.path().string();
    ExpectRefused(RunSimArgs(dir, args), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    PetalSim, CommandLineRefused,
    testing::Values(
        // A mistyped option must not become the program's command line.
        Refusal{{"--windir", "DIR", "--bogus", "--", "/s"}, "unknown option --bogus"},
        Refusal{{"--windir", "DIR", "--spy=1", "/s"}, "unknown option --spy=1"},
        Refusal{{"--screen", "640"}, "--screen WxH"}, Refusal{{"--screen", "640x"}, "--screen WxH"},
        Refusal{{"--screen", "15x480"}, "--screen WxH"}, Refusal{{"--screen", "640x8193"}, "--screen WxH"},
        Refusal{{"--screen", "-640x480"}, "--screen WxH"}, Refusal{{"--screen", "axb"}, "--screen WxH"},
        Refusal{{"--cursor", "10"}, "--cursor X,Y"}, Refusal{{"--cursor", "-1,5"}, "--cursor X,Y"},
        Refusal{{"--until", "-5"}, "--until MS"}, Refusal{{"--until", "1s"}, "--until MS"},
        Refusal{{"--fail", "gdi"}, "--fail KIND:N"}, Refusal{{"--fail", "gdi:0"}, "--fail KIND:N"},
        Refusal{{"--fail", "paper:1"}, "--fail KIND:N"}, Refusal{{"--fail", ":1"}, "--fail KIND:N"},
        Refusal{{"--fail", "gdi:x"}, "--fail KIND:N"}, Refusal{{"--drive", "W=DIR"}, "--drive L=DIR"},
        Refusal{{"--drive", "D:DIR"}, "--drive L=DIR"},
        Refusal{{"--script", "DIR/no-such-script"}, "cannot read the script"},
        // An option whose value is missing at the end of the line.
        Refusal{{"--screen"}, "--screen WxH"}, Refusal{{"--windir"}, "--windir DIR"},
        Refusal{{"--drive"}, "--drive L=DIR"}, Refusal{{"--script"}, "--script FILE"},
        Refusal{{"--cursor"}, "--cursor X,Y"}, Refusal{{"--until"}, "--until MS"},
        Refusal{{"--fail"}, "--fail KIND:N"}));

struct BadScript {
    std::string script;
    std::string reason;
};

void PrintTo(const BadScript& b, std::ostream* os) { *os << b.script; }

class ScriptRefused : public testing::TestWithParam<BadScript> {};

TEST_P(ScriptRefused, WithItsLineAndWhy) {
    ScratchDir dir;
    ExpectRefused(RunSim(dir, {}, GetParam().script, "/s"), "script: " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    PetalSim, ScriptRefused,
    testing::Values(BadScript{"100 jump 3\n", "line 1: unknown command jump"},
                    // Comments and blank lines count as lines.
                    BadScript{"# a comment\n\n100 key A\n200 jump\n", "line 4: unknown command jump"},
                    BadScript{"key A\n", "line 1: a line starts with its time"},
                    BadScript{"-5 key A\n", "line 1: a line starts with its time"},
                    BadScript{"1.5 key A\n", "line 1: a line starts with its time"},
                    BadScript{"100 key NOSUCHKEY\n", "line 1: unknown key NOSUCHKEY"},
                    BadScript{"100 key ALT+F13\n", "line 1: unknown key F13"},
                    BadScript{"100 keydown\n", "line 1: key NAME"}, BadScript{"100 key\n", "line 1: key NAME"},
                    BadScript{"100 move 10\n", "line 1: move X Y"}, BadScript{"100 move x 10\n", "line 1: move X Y"},
                    BadScript{"100 click sideways\n", "line 1: click left|right|middle"},
                    BadScript{"100 char\n", "line 1: char TEXT"},
                    BadScript{"100 snapshot\n", "line 1: snapshot FILE.bmp"},
                    BadScript{"100 fail gdi 0\n", "line 1: fail KIND N"},
                    BadScript{"100 fail gdi\n", "line 1: fail KIND N"},
                    BadScript{"100 screen 1024\n", "line 1: screen WxH, each from 16 to 8192"},
                    BadScript{"100 screen 8193x600\n", "line 1: screen WxH, each from 16 to 8192"},
                    BadScript{"100 screen 800x15\n", "line 1: screen WxH, each from 16 to 8192"},
                    // A kind of fault there is none of is refused with the rest of the script,
                    // not found out in the middle of the run.
                    BadScript{"100 fail paper 1\n", "line 1: fail KIND N"}));

// The spy's lines of one virtual time.
std::vector<std::string> LinesAt(const std::string& out, const std::string& time) {
    std::vector<std::string> at;
    for (const std::string& line : LinesWith(out, {}))
        if (line.starts_with(time + " ")) at.push_back(line);
    return at;
}

// The saver's timer ticks every 100 ms from the start; a key at 300 comes
// before the tick due at 300, so the saver ends without that tick.
TEST(PetalSimOrder, InputComesBeforeTheTickAtTheSameTime) {
    ScratchDir dir;
    SimResult r = RunSim(dir, {"--spy", "--until", "1000"}, "300 key SHIFT\n", "/s");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> at200 = LinesAt(r.out, "200");
    ASSERT_EQ(at200.size(), 1u) << r.out;
    EXPECT_NE(at200[0].find("WM_TIMER"), std::string::npos) << r.out;
    std::vector<std::string> at300 = LinesAt(r.out, "300");
    ASSERT_FALSE(at300.empty()) << r.out;
    EXPECT_NE(at300.front().find("WM_KEYDOWN"), std::string::npos) << r.out;
    for (const std::string& line : at300) EXPECT_EQ(line.find("WM_TIMER"), std::string::npos) << line;
}

// Lines of the same time run in the order written, input first: a snapshot or
// a count written before a key at its time still sees what the key did.
TEST(PetalSimOrder, LinesOfOneTimeRunInputFirstThenInScriptOrder) {
    ScratchDir dir;
    std::string a = (dir / "a.bmp").string(), b = (dir / "b.bmp").string(), c = (dir / "c.bmp").string();
    // Written out of time order too: the lines run in time order.
    SimResult r = RunSim(dir, {"--spy", "--until", "400"},
                         "300 snapshot " + c + "\n100 snapshot " + b + "\n100 counters\n100 key TAB\n" +
                             "50 snapshot " + a + "\n100 char x\n100 char y\n",
                         "/c");
    ASSERT_EQ(r.exitCode, 124) << r.err;
    petal_test::Snapshot before = ReadSnapshot(a), atTab = ReadSnapshot(b), after = ReadSnapshot(c);
    ASSERT_FALSE(before.pixels.empty());
    EXPECT_NE(before.pixels, atTab.pixels) << "the snapshot at 100 ran before the TAB at 100";
    EXPECT_EQ(atTab.pixels, after.pixels);

    // The focus moves (TAB), then x, then y, then the count.
    size_t focus = r.out.find("100 8 button WM_SETFOCUS");
    size_t x = r.out.find("WM_CHAR 120");
    size_t y = r.out.find("WM_CHAR 121");
    size_t count = r.out.find("100 counters ");
    ASSERT_NE(focus, std::string::npos) << r.out;
    ASSERT_NE(count, std::string::npos) << r.out;
    ASSERT_NE(x, std::string::npos) << r.out;
    ASSERT_NE(y, std::string::npos) << r.out;
    EXPECT_LT(focus, x) << r.out;
    EXPECT_LT(x, y) << r.out;
    EXPECT_LT(y, count) << r.out;
}

}  // namespace
