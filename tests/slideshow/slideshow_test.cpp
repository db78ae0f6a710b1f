// The slide show end to end, through petal-sim on virtual time: timing of the
// changes, list and random order, effects per entry, failures and notices,
// music, placement on the screen and the teardown.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "tests/support/sim.h"

using petal_test::Bmp24;
using petal_test::LinesWith;
using petal_test::ReadSnapshot;
using petal_test::RunSim;
using petal_test::ScratchDir;
using petal_test::SimResult;
using petal_test::Snapshot;

namespace {

constexpr int kStillRunning = 124;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;

struct Picture {
    std::string name;    // file name in the pictures folder (drive D:)
    std::string effect;  // display name of the effect in the settings
};

// A scratch Windows directory and drive D: holding the pictures, and a
// CONTROL.INI listing them.
class SlideShow {
public:
    void picture(const std::string& name, int w, int h, uint32_t colour) {
        dir.write("pics/" + name, Bmp24(w, h, [&](int, int) { return colour; }));
    }
    void picture(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& pixel) {
        dir.write("pics/" + name, Bmp24(w, h, pixel));
    }
    void list(const std::vector<Picture>& pictures, const std::string& extra = "") {
        std::string ini = "[Screen Saver.ペタリナ]\r\n待ち時間=0\r\n";
        ini += "総数=" + std::to_string(pictures.size()) + "\r\n";
        for (size_t i = 0; i < pictures.size(); ++i)
            ini +=
                "組み合わせ" + std::to_string(i + 1) + "=D:\\" + pictures[i].name + "," + pictures[i].effect + "\r\n";
        ini += extra;
        dir.write("windows/CONTROL.INI", ini);
    }
    SimResult run(const std::string& script, const std::vector<std::string>& more = {}) {
        std::vector<std::string> options{"--windir", (dir / "windows").string(), "--drive",
                                         "D=" + (dir / "pics").string(), "--trace"};
        options.insert(options.end(), more.begin(), more.end());
        return RunSim(dir, options, script, "/s");
    }
    std::string shot(int t) {
        std::string file = (dir / ("s" + std::to_string(t) + ".bmp")).string();
        return std::to_string(t) + " snapshot " + file + "\n";
    }
    Snapshot read(int t) { return ReadSnapshot(dir / ("s" + std::to_string(t) + ".bmp")); }

    ScratchDir dir;
};

const std::string kStandard = "スタンダード";
const std::string kWink = "ウィンクワイプ";

// The files of EngineLoadPicture lines, in order.
std::vector<std::string> Loaded(const std::string& trace) {
    std::vector<std::string> files;
    for (const std::string& line : LinesWith(trace, {"EngineLoadPicture"})) {
        for (const char* name : {"A.BMP", "B.BMP", "C.BMP", "MISSING.BMP"})
            if (line.find(name) != std::string::npos) files.push_back(name);
    }
    return files;
}

TEST(Timing, StandardChangesFallOnTheirTicks) {
    SlideShow s;
    s.picture("A.BMP", 640, 480, kRed);
    s.picture("B.BMP", 640, 480, kGreen);
    s.picture("C.BMP", 640, 480, kBlue);
    s.list({{"A.BMP", kStandard}, {"B.BMP", kStandard}, {"C.BMP", kStandard}});
    // Tick n falls at n x 100 ms; the first change starts in tick 100 and ends
    // in tick 101; every picture stays its 10 seconds, the first as the later
    // ones: the next change starts 100 ticks after that, in tick 201.
    const std::map<int, uint32_t> expected = {
        {9900, kRed},   {10000, kBlack}, {10100, kGreen}, {20000, kGreen}, {20100, kBlack},
        {20200, kBlue}, {30100, kBlue},  {30200, kBlack}, {30300, kRed},
    };
    std::string script;
    for (auto [t, c] : expected) script += s.shot(t);
    auto r = s.run(script);
    EXPECT_EQ(r.exitCode, kStillRunning);
    for (auto [t, colour] : expected) {
        Snapshot shot = s.read(t);
        ASSERT_EQ(shot.width, 640) << t;
        EXPECT_EQ(shot.at(320, 240), colour) << "at " << t << " ms";
        EXPECT_EQ(shot.at(0, 0), colour) << "at " << t << " ms";
    }
    EXPECT_EQ(Loaded(r.out), (std::vector<std::string>{"A.BMP", "B.BMP", "C.BMP", "A.BMP"}));
}

TEST(Timing, TheChangeAwayFromAPictureUsesThatPicturesEffect) {
    SlideShow s;
    s.picture("A.BMP", 640, 480, kRed);
    s.picture("B.BMP", 640, 480, kGreen);
    s.picture("C.BMP", 640, 480, kBlue);
    s.list({{"A.BMP", kStandard}, {"B.BMP", kWink}, {"C.BMP", kStandard}});
    // From B to C: B's Wink wipe, whose first step covers only the top and bottom 30 rows.
    auto r = s.run(s.shot(20100));
    Snapshot shot = s.read(20100);
    ASSERT_EQ(shot.width, 640);
    EXPECT_EQ(shot.at(320, 10), kBlack);
    EXPECT_EQ(shot.at(320, 470), kBlack);
    EXPECT_EQ(shot.at(320, 240), kGreen);
}

TEST(Order, OnePictureChangesToItselfAgain) {
    SlideShow s;
    s.picture("A.BMP", 640, 480, kRed);
    s.list({{"A.BMP", kStandard}});
    auto r = s.run(s.shot(10000) + s.shot(10100), {"--until", "21000"});
    EXPECT_EQ(s.read(10000).at(5, 5), kBlack);
    EXPECT_EQ(s.read(10100).at(5, 5), kRed);
    EXPECT_EQ(Loaded(r.out), (std::vector<std::string>{"A.BMP", "A.BMP", "A.BMP"}));
}

TEST(Order, RandomOrderShowsEveryPictureOncePerCycle) {
    SlideShow s;
    s.picture("A.BMP", 64, 48, kRed);
    s.picture("B.BMP", 64, 48, kGreen);
    s.picture("C.BMP", 64, 48, kBlue);
    s.list({{"A.BMP", kStandard}, {"B.BMP", kStandard}, {"C.BMP", kStandard}}, "ランダム表示=1\r\n");
    // Six pictures: the start and five changes, 100 ticks apart.
    auto r = s.run("", {"--until", "52000"});
    std::vector<std::string> shown = Loaded(r.out);
    ASSERT_GE(shown.size(), 6u);
    const std::set<std::string> all{"A.BMP", "B.BMP", "C.BMP"};
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.begin() + 3), all);
    EXPECT_EQ(std::set<std::string>(shown.begin() + 3, shown.begin() + 6), all);
}

TEST(Order, AnEntryWithoutEffectEndsAtOnceAndSkipsThePictureAfterIt) {
    SlideShow s;
    s.picture("A.BMP", 64, 48, kRed);
    s.picture("B.BMP", 64, 48, kGreen);
    s.picture("C.BMP", 64, 48, kBlue);
    s.list({{"A.BMP", kStandard}, {"B.BMP", "どれでもない"}, {"C.BMP", kStandard}});
    // A to B by Standard in tick 100; B's change in tick 201 draws nothing and
    // moves past C; then A again in tick 302.
    auto r = s.run(s.shot(30000) + s.shot(30200), {"--until", "32000"});
    EXPECT_EQ(Loaded(r.out), (std::vector<std::string>{"A.BMP", "B.BMP", "A.BMP"}));
    EXPECT_EQ(s.read(30000).at(320, 240), kGreen);
    EXPECT_EQ(s.read(30200).at(320, 240), kRed);
}

TEST(Failures, APictureThatFailsAtTheMidpointIsSkippedAfterItsNotice) {
    SlideShow s;
    s.picture("A.BMP", 640, 480, kRed);
    s.picture("C.BMP", 640, 480, kBlue);
    s.list({{"A.BMP", kStandard}, {"MISSING.BMP", kStandard}, {"C.BMP", kStandard}});
    auto r = s.run(s.shot(10000) + s.shot(20000) + s.shot(20100), {"--until", "21000"});
    // Black with the notice from tick 100; the retry in tick 200 composes C,
    // which the change's reveal shows in tick 201.
    EXPECT_EQ(LinesWith(r.out, {"EngineShowNotice", "1016"}).size(), 1u);
    EXPECT_EQ(s.read(10000).at(0, 0), kBlack);
    EXPECT_EQ(s.read(20000).at(0, 0), kBlack);
    EXPECT_EQ(s.read(20100).at(0, 0), kBlue);
    EXPECT_EQ(Loaded(r.out), (std::vector<std::string>{"A.BMP", "MISSING.BMP", "C.BMP"}));
    // The trace says why, so that the notice can be explained.
    EXPECT_EQ(LinesWith(r.out, {"EngineLoadPicture", "MISSING.BMP", "-> 0 (cannot read the file)"}).size(), 1u);
}

// A file whose header the decoder cannot read is refused with its reason in
// the trace; one cut short in its pixels shows what it holds.
TEST(Failures, ARefusedPictureSaysWhyAndACutOneShows) {
    SlideShow s;
    s.picture("A.BMP", 640, 480, kRed);
    std::string broken = Bmp24(640, 480, [](int, int) { return kGreen; });
    broken[14] = 41;  // no header is 41 bytes
    s.dir.write("pics/BROKEN.BMP", broken);
    std::string cut = Bmp24(640, 480, [](int, int) { return kBlue; });
    cut.resize(cut.size() / 2);  // the bottom half of the rows
    s.dir.write("pics/CUT.BMP", cut);
    s.list({{"A.BMP", kStandard}, {"BROKEN.BMP", kStandard}, {"CUT.BMP", kStandard}});
    auto r = s.run(s.shot(20100), {"--until", "21000"});
    EXPECT_EQ(LinesWith(r.out, {"EngineLoadPicture", "BROKEN.BMP", "-> 0 (unknown header size)"}).size(), 1u);
    EXPECT_EQ(LinesWith(r.out, {"EngineShowNotice", "1016"}).size(), 1u);
    EXPECT_EQ(s.read(20100).at(0, 479), kBlue);
    EXPECT_EQ(s.read(20100).at(0, 0), kBlack);
}

TEST(Failures, APictureThatIsNoRegularFileIsUnreadableAndNeverWaitedFor) {
    // A named pipe without a writer would block an ordinary open for ever.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"named pipe", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
    };
    for (const Case& c : cases) {
        SlideShow s;
        s.picture("A.BMP", 640, 480, kRed);
        s.picture("C.BMP", 640, 480, kBlue);
        c.make(s.dir / "pics/ODD.BMP");
        s.list({{"A.BMP", kStandard}, {"ODD.BMP", kStandard}, {"C.BMP", kStandard}});
        auto r = s.run(s.shot(20100), {"--until", "21000"});
        EXPECT_EQ(r.exitCode, kStillRunning) << c.what << r.err;
        EXPECT_EQ(LinesWith(r.out, {"EngineShowNotice", "1016"}).size(), 1u) << c.what;
        Snapshot shot = s.read(20100);
        ASSERT_GT(shot.width, 0) << c.what << ": no snapshot";
        EXPECT_EQ(shot.at(0, 0), kBlue) << c.what;
    }
}

TEST(Failures, ASettingsFileThatIsANamedPipeReadsAsDefaults) {
    SlideShow s;
    s.picture("A.BMP", 640, 480, kRed);
    std::filesystem::create_directories(s.dir / "windows");
    ASSERT_EQ(mkfifo((s.dir / "windows/CONTROL.INI").c_str(), 0600), 0);
    // The defaults hold no picture: the empty list's notice, then a key ends it.
    auto r = s.run("3000 key SPACE\n", {"--until", "10000"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(LinesWith(r.out, {"EngineShowNotice", "1022"}).size(), 1u);
    EXPECT_TRUE(std::filesystem::is_fifo(s.dir / "windows/CONTROL.INI"));
}

TEST(Failures, AFirstPictureThatFailsIsFollowedByTheNextAfterItsNotice) {
    SlideShow s;
    s.picture("B.BMP", 640, 480, kGreen);
    s.list({{"MISSING.BMP", kStandard}, {"B.BMP", kStandard}});
    auto r = s.run(s.shot(9900) + s.shot(10200), {"--until", "11000"});
    EXPECT_EQ(Loaded(r.out), (std::vector<std::string>{"MISSING.BMP", "B.BMP", "B.BMP"}));
    EXPECT_EQ(LinesWith(r.out, {"EngineShowNotice", "1016"}).size(), 1u);
    EXPECT_EQ(s.read(9900).at(0, 0), kBlack);
    EXPECT_EQ(s.read(10200).at(0, 0), kGreen);
}

TEST(Failures, AnEmptyListShowsItsNoticeWithoutMusicAndStillCloses) {
    SlideShow s;
    s.list({}, "曲数=1\r\n曲1=D:\\TUNE.WAV,曲\r\nＢＧＭセレクト=1\r\n");
    auto r = s.run("3000 key SPACE\n", {"--until", "10000"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(LinesWith(r.out, {"EngineShowNotice", "1022"}).size(), 1u);
    EXPECT_TRUE(LinesWith(r.out, {"EngineSoundPlay"}).empty());
    EXPECT_TRUE(LinesWith(r.out, {"EngineSoundOpen"}).empty());
}

TEST(Failures, OutOfGdiMemoryAtTheMidpointStandsStill) {
    SlideShow s;
    s.picture("A.BMP", 64, 48, kRed);
    s.picture("B.BMP", 64, 48, kGreen);
    s.list({{"A.BMP", kStandard}, {"B.BMP", kStandard}});
    // In tick 100 the GDI allocations are the window DC, the loaded picture's
    // bitmap, then the image's memory DC: that one fails.
    auto r = s.run("9950 fail gdi 3\n" + s.shot(10100) + "40000 key SPACE\n", {"--until", "41000", "--counters"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(LinesWith(r.out, {"EngineShowNotice", "1021"}).size(), 1u);
    EXPECT_EQ(s.read(10100).at(0, 0), kBlack);
    EXPECT_EQ(Loaded(r.out).size(), 2u);  // nothing is loaded while the notice stands
    EXPECT_EQ(LinesWith(r.err, {"counters"}),
              std::vector<std::string>{"counters gdi=0 global=0 window=0 timer=0 procinstance=0"})
        << r.err;
}

TEST(Music, PlaysTheChosenEntryOnly) {
    struct Case {
        const char* select;
        bool plays;
    };
    for (const Case c : {Case{"1", true}, Case{"2", true}, Case{"0", false}, Case{"3", false}}) {
        SlideShow s;
        s.picture("A.BMP", 64, 48, kRed);
        s.list({{"A.BMP", kStandard}},
               std::string("曲数=2\r\n曲1=D:\\ONE.WAV,一\r\n曲2=D:\\TWO.WAV\r\nＢＧＭセレクト=") + c.select + "\r\n");
        auto r = s.run("", {"--until", "500"});
        SCOPED_TRACE(c.select);
        EXPECT_EQ(LinesWith(r.out, {"EngineSoundPlay"}).size(), c.plays ? 1u : 0u);
        EXPECT_EQ(Loaded(r.out).size(), 1u);
    }
}

// The music as the host hears it: started at the saved volume at the start,
// stopped and closed when the saver closes; with no audio device nothing plays.
TEST(Music, StartsAtItsVolumeAndStopsWhenTheSaverCloses) {
    struct Case {
        const char* volume;
        const char* hostVolume;
    };
    for (const Case c : {Case{"0", "0"}, Case{"3", "60"}, Case{"5", "100"}, Case{"7", "100"}}) {
        SCOPED_TRACE(c.volume);
        SlideShow s;
        s.picture("A.BMP", 64, 48, kRed);
        s.dir.write("pics/TUNE.WAV", "RIFF");
        s.list({{"A.BMP", kStandard}},
               std::string("曲数=1\r\n曲1=D:\\TUNE.WAV,曲\r\nＢＧＭセレクト=1\r\n音量=") + c.volume + "\r\n");
        auto r = s.run("3000 key SPACE\n", {"--until", "5000", "--sound"});
        EXPECT_EQ(r.exitCode, 0);
        std::vector<std::string> sound = LinesWith(r.out, {" sound "});
        const std::string tune = (s.dir / "pics" / "TUNE.WAV").string();
        EXPECT_EQ(sound,
                  (std::vector<std::string>{"0 sound open 1 " + tune, std::string("0 sound volume ") + c.hostVolume,
                                            "0 sound play 1", "3000 sound stop", "3000 sound close 1"}))
            << r.out;
    }
    SlideShow s;
    s.picture("A.BMP", 64, 48, kRed);
    s.dir.write("pics/TUNE.WAV", "RIFF");
    s.list({{"A.BMP", kStandard}}, "曲数=1\r\n曲1=D:\\TUNE.WAV,曲\r\nＢＧＭセレクト=1\r\n");
    auto r = s.run("3000 key SPACE\n", {"--until", "5000", "--sound", "--no-sound"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(LinesWith(r.out, {" sound play"}).size(), 0u) << r.out;
    EXPECT_EQ(LinesWith(r.out, {"EngineSoundPlay", "-> 0"}).size(), 1u) << r.out;
}

// A named pipe or a directory named as the music is refused at once (the run's
// watchdog catches a hang); the slide show goes on without music.
TEST(Music, WhatIsNoFileIsRefusedAndTheShowGoesOn) {
    for (const char* kind : {"pipe", "directory"}) {
        SCOPED_TRACE(kind);
        SlideShow s;
        s.picture("A.BMP", 64, 48, kRed);
        const std::string tune = (s.dir / "pics" / "TUNE.WAV").string();
        if (std::string(kind) == "pipe") {
            ASSERT_EQ(mkfifo(tune.c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(tune);
        }
        s.list({{"A.BMP", kStandard}}, "曲数=1\r\n曲1=D:\\TUNE.WAV,曲\r\nＢＧＭセレクト=1\r\n");
        auto r = s.run(s.shot(1000) + "3000 key SPACE\n", {"--until", "5000", "--sound"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(LinesWith(r.out, {" sound "}),
                  (std::vector<std::string>{"0 sound open 0 " + tune, "3000 sound stop"}))
            << r.out;
        EXPECT_EQ(s.read(1000).at(320, 240), kRed);  // the picture, centred
    }
}

TEST(Placement, PicturesAreCentredOrClippedOnBlack) {
    // Each picture has a white frame one pixel wide around a red inside.
    auto framed = [](int w, int h) {
        return [w, h](int x, int y) -> uint32_t {
            return (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 0xFFFFFF : kRed;
        };
    };
    struct Case {
        int w, h;
        int left, top;    // where the picture's top-left lands
        bool frameRight;  // its right edge is on the screen
    };
    const Case cases[] = {
        {320, 200, 160, 140, true},
        {101, 50, 269, 215, true},
        {1024, 768, 0, 0, false},
        {800, 300, 0, 90, false},
    };
    for (const Case& c : cases) {
        SlideShow s;
        s.picture("A.BMP", c.w, c.h, framed(c.w, c.h));
        s.list({{"A.BMP", kStandard}});
        s.run(s.shot(500));
        Snapshot shot = s.read(500);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ASSERT_EQ(shot.width, 640);
        EXPECT_EQ(shot.at(c.left, c.top), 0xFFFFFFu);
        EXPECT_EQ(shot.at(c.left + 1, c.top + 1), kRed);
        if (c.left > 0) { EXPECT_EQ(shot.at(c.left - 1, c.top + 1), kBlack); }
        if (c.top > 0) { EXPECT_EQ(shot.at(c.left + 1, c.top - 1), kBlack); }
        int right = std::min(c.left + c.w, 640) - 1;
        EXPECT_EQ(shot.at(right, c.top + 2), c.frameRight ? 0xFFFFFFu : kRed);
        if (c.frameRight) { EXPECT_EQ(shot.at(right + 1, c.top + 2), kBlack); }
    }
}

// A picture whose every pixel differs from its neighbours, and the screen it
// makes, placed as the composition places it: centred where it is smaller,
// its top-left part where it is larger.
uint32_t Pattern(int x, int y) {
    return static_cast<uint32_t>(((x & 0xFF) << 16) | ((y & 0xFF) << 8) | ((x >> 8) << 4) | (y >> 8)) | 0x010101;
}

std::vector<uint32_t> Placed(int screenW, int screenH, int pictureW, int pictureH) {
    const int left = pictureW < screenW ? (screenW - pictureW) / 2 : 0;
    const int top = pictureH < screenH ? (screenH - pictureH) / 2 : 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(screenW) * screenH, kBlack);
    for (int y = top; y < std::min(screenH, top + pictureH); ++y)
        for (int x = left; x < std::min(screenW, left + pictureW); ++x)
            pixels[static_cast<size_t>(y) * screenW + x] = Pattern(x - left, y - top);
    return pixels;
}

TEST(DisplayChange, TheWindowCoversTheNewScreenAndThePictureIsPlacedAgainOnIt) {
    struct Case {
        const char* name;
        std::string change;      // when the screen takes its new size
        int width, height;       // the new size
        int shot;                // the screen then shows...
        int pictureW, pictureH;  // ...this picture, placed on it
    };
    // A is 1024 x 768 and B 320 x 200; the Wink wipe's change starts at
    // 10000, composes B at 10700 and ends at 11500.
    const Case cases[] = {
        {"grown between changes", "5050 screen 1024x768\n", 1024, 768, 5050, 1024, 768},
        {"shrunk between changes", "5050 screen 640x480\n", 640, 480, 5050, 1024, 768},
        {"grown as the change shows the next picture", "10950 screen 1024x768\n", 1024, 768, 10950, 320, 200},
        {"grown before the change composed the next", "10250 screen 1024x768\n", 1024, 768, 10250, 1024, 768},
        {"... which then starts again over all of it", "10250 screen 1024x768\n", 1024, 768, 13000, 320, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideShow s;
        s.picture("A.BMP", 1024, 768, Pattern);
        s.picture("B.BMP", 320, 200, Pattern);
        s.list({{"A.BMP", kWink}, {"B.BMP", kWink}});
        auto r = s.run(c.change + s.shot(c.shot) + "13100 counters\n", {"--screen", "800x600", "--until", "13200"});
        ASSERT_EQ(r.exitCode, kStillRunning) << r.err;
        Snapshot shot = s.read(c.shot);
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        EXPECT_TRUE(shot.pixels == Placed(c.width, c.height, c.pictureW, c.pictureH));
        // Between changes the show holds one picture copy, as ever.
        EXPECT_EQ(LinesWith(r.out, {"13100 counters gdi=2 "}).size(), 1u) << r.out;
    }
}

TEST(DisplayChange, ANoticeShowsAgainOverTheNewScreen) {
    // The screen then is the one a saver started at that size shows.
    SlideShow s;
    s.list({});
    s.run("1000 screen 1024x768\n" + s.shot(1050), {"--screen", "800x600", "--until", "1100"});
    SlideShow atThatSize;
    atThatSize.list({});
    atThatSize.run(atThatSize.shot(50), {"--screen", "1024x768", "--until", "100"});
    Snapshot shot = s.read(1050);
    ASSERT_EQ(shot.width, 1024);
    EXPECT_TRUE(shot.pixels == atThatSize.read(50).pixels);
}

TEST(Teardown, ClosingInTheMiddleOfAChangeReleasesEverything) {
    SlideShow s;
    s.picture("A.BMP", 640, 480, kRed);
    s.picture("B.BMP", 640, 480, kGreen);
    s.list({{"A.BMP", kWink}, {"B.BMP", kWink}}, "ランダム表示=1\r\n曲数=1\r\n曲1=D:\\ONE.WAV,一\r\n");
    // Tick 108 has composed the next picture; the key comes in the reveal phase.
    auto r = s.run("10950 key SPACE\n", {"--until", "12000", "--counters"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(LinesWith(r.err, {"counters"}),
              std::vector<std::string>{"counters gdi=0 global=0 window=0 timer=0 procinstance=0"})
        << r.err;
    EXPECT_EQ(LinesWith(r.out, {"EngineSoundStopAll"}).size(), 1u);
    EXPECT_EQ(LinesWith(r.out, {"EngineSoundClose"}).size(), 1u);
}

TEST(Memory, OneScreenImageBetweenChangesTwoDuringAChange) {
    SlideShow s;
    s.picture("A.BMP", 640, 480, kRed);
    s.picture("B.BMP", 640, 480, kGreen);
    s.list({{"A.BMP", kWink}, {"B.BMP", kWink}});
    // A picture copy is a memory DC and its bitmap; the window has no DC between ticks.
    auto r = s.run("5000 counters\n10750 counters\n12000 counters\n", {"--until", "13000"});
    auto lines = LinesWith(r.out, {"counters"});
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_NE(lines[0].find("gdi=2 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("gdi=4 "), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("gdi=2 "), std::string::npos) << lines[2];
}

}  // namespace
