// Photos in the slide show, end to end through petal-sim as the desktop
// shows them: fitted to the screen and centred on black, upright, one that
// cannot be read skipped after its notice, and 写真表示's other ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "tests/support/sim.h"

using petal_test::LinesWith;
using petal_test::ReadSnapshot;
using petal_test::RunSim;
using petal_test::ScratchDir;
using petal_test::Snapshot;

namespace {

constexpr uint32_t kBlack = 0;

int Channel(uint32_t p, int c) { return static_cast<int>((p >> (16 - 8 * c)) & 0xFF); }
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(Channel(a, c) - Channel(b, c)) > tolerance) return false;
    return true;
}

// The columns a picture centred on black spans: the first that is not all
// black, and the one after the last.
std::pair<int, int> PhotoColumns(const Snapshot& shot) {
    auto black = [&](int x) {
        for (int y = 0; y < shot.height; ++y)
            if (shot.at(x, y) != kBlack) return false;
        return true;
    };
    int left = 0, right = shot.width;
    while (left < right && black(left)) ++left;
    while (right > left && black(right - 1)) --right;
    return {left, right};
}

class PhotoShow {
public:
    // The photos of the tests' set, listed in order, on drive D:.
    void list(const std::vector<std::string>& photos, const std::string& extra = "") {
        std::filesystem::create_directories(dir / "pics");
        std::string ini = "[Screen Saver.ペタリナ]\r\n待ち時間=0\r\n総数=" + std::to_string(photos.size()) + "\r\n";
        for (size_t i = 0; i < photos.size(); ++i) {
            std::filesystem::copy_file(std::string(PETAL_TESTDATA) + "/photos/" + photos[i], dir / "pics" / photos[i],
                                       std::filesystem::copy_options::overwrite_existing);
            ini += "組み合わせ" + std::to_string(i + 1) + "=D:\\" + photos[i] + ",スタンダード\r\n";
        }
        dir.write("windows/CONTROL.INI", ini + extra);
    }
    petal_test::SimResult run(const std::vector<int>& shots, int until,
                              const std::vector<std::string>& screen = {"--screen", "200x100"}) {
        std::string script;
        for (int t : shots)
            script += std::to_string(t) + " snapshot " + (dir / ("s" + std::to_string(t) + ".bmp")).string() + "\n";
        std::vector<std::string> options = screen;
        for (const std::string& o :
             {std::string("--windir"), (dir / "windows").string(), std::string("--drive"),
              "D=" + (dir / "pics").string(), std::string("--trace"), std::string("--until"), std::to_string(until)})
            options.push_back(o);
        return RunSim(dir, options, script, "/s");
    }
    Snapshot shot(int t) { return ReadSnapshot(dir / ("s" + std::to_string(t) + ".bmp")); }

    ScratchDir dir;
};

TEST(PhotoShow, PhotosAreFittedUprightAndAnUnreadableOneIsSkipped) {
    PhotoShow s;
    s.list({"quad-6.jpg", "detail.png", "unreadable.jpg", "quad.heic"});
    // Changes in ticks 100 and 201; the unreadable photo's notice from 201,
    // its retry in 301 and the last photo from 302 until the change in 402.
    const auto r = s.run({500, 15000, 35000}, 36000);
    // The 64x48 quadrants, stored sideways, upright and centred at 68, 26.
    const Snapshot first = s.shot(500);
    EXPECT_TRUE(Near(first.at(68 + 16, 26 + 12), 0xDC1E1E, 16));
    EXPECT_TRUE(Near(first.at(68 + 48, 26 + 12), 0x1EC81E, 16));
    EXPECT_TRUE(Near(first.at(68 + 16, 26 + 36), 0x1E1EDC, 16));
    EXPECT_EQ(first.at(67, 50), kBlack);
    EXPECT_EQ(first.at(132, 50), kBlack);
    // 320x240 shrunk to 133x100, centred on black at 33.
    const Snapshot second = s.shot(15000);
    EXPECT_EQ(second.at(32, 50), kBlack);
    EXPECT_EQ(second.at(166, 50), kBlack);
    EXPECT_NE(second.at(34, 50), kBlack);
    EXPECT_NE(second.at(165, 99), kBlack);
    EXPECT_EQ(PhotoColumns(second), (std::pair{33, 166}));
    // The unreadable photo's notice, with its reason in the trace; then the show goes on.
    EXPECT_EQ(LinesWith(r.out, {"EngineShowNotice", "1016"}).size(), 1u);
    EXPECT_EQ(LinesWith(r.out, {"EngineLoadPicture", "unreadable.jpg", "-> 0 (not a JPEG that can be read)"}).size(),
              1u)
        << r.out;
    const Snapshot last = s.shot(35000);
    EXPECT_TRUE(Near(last.at(36 + 32, 2 + 24), 0xDC1E1E, 16));
    EXPECT_TRUE(Near(last.at(36 + 96, 2 + 72), 0xF0F0F0, 16));
    EXPECT_EQ(LinesWith(r.out, {"EngineSetPhotoFit 0"}).size(), 1u);
}

TEST(PhotoShow, OnTwoMonitorsAPhotoIsFittedToEach) {
    // Two 200x100 monitors, one above the other: 320x240 is shrunk to
    // 133x100 and centred on each, not fitted to the 200x200 of both.
    PhotoShow s;
    s.list({"detail.png"});
    s.run({500}, 1000, {"--screen", "200x200", "--monitor", "0,0,200x100", "--monitor", "0,100,200x100"});
    const Snapshot shot = s.shot(500);
    for (int top : {0, 100}) {
        EXPECT_EQ(shot.at(32, top + 50), kBlack) << top;
        EXPECT_NE(shot.at(34, top + 50), kBlack) << top;
        EXPECT_NE(shot.at(165, top + 99), kBlack) << top;
        EXPECT_EQ(shot.at(166, top + 50), kBlack) << top;
    }
    // Each monitor shows, pixel for pixel, what a screen of its size alone does.
    PhotoShow alone;
    alone.list({"detail.png"});
    alone.run({500}, 1000);
    const Snapshot one = alone.shot(500);
    ASSERT_EQ(one.width, 200);
    EXPECT_EQ(PhotoColumns(one), (std::pair{33, 166}));
    ASSERT_EQ(shot.height, 200);
    const std::vector<uint32_t> top(shot.pixels.begin(), shot.pixels.begin() + 200 * 100);
    const std::vector<uint32_t> bottom(shot.pixels.begin() + 200 * 100, shot.pixels.end());
    EXPECT_TRUE(top == one.pixels) << "the top monitor";
    EXPECT_TRUE(bottom == one.pixels) << "the bottom monitor";
}

TEST(PhotoShow, TheSettingCoversTheScreenOrShowsPhotosAsBitmaps) {
    struct Case {
        const char* setting;
        uint32_t bottomRight;  // detail.png's pixel that lands at 199, 99
    };
    for (const Case& c : {Case{"写真表示=1\r\n", 0}, Case{"写真表示=2\r\n", 0x9E6987}}) {
        SCOPED_TRACE(c.setting);
        PhotoShow s;
        s.list({"detail.png"}, c.setting);
        s.run({500}, 1000);
        const Snapshot shot = s.shot(500);
        // Either way every pixel of the screen is the photo's.
        EXPECT_NE(shot.at(0, 99), kBlack);
        EXPECT_NE(shot.at(199, 0), kBlack);
        // Covering, the stripes' quarter averages to grey; as a bitmap, the
        // pixel is the file's own.
        if (c.bottomRight)
            EXPECT_EQ(shot.at(199, 99), c.bottomRight);
        else
            EXPECT_NEAR(Channel(shot.at(199, 99), 1), 128, 40);
    }
}

}  // namespace
