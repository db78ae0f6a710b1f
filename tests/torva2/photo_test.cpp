// Photos: each format decoded upright, in sRGB, fitted to the screen; the
// shrink compared with an independent full-size decode (TurboJPEG, libspng,
// libwebp unscaled) shrunk by a reference area average; damaged files show
// what they hold; huge and unreadable ones are refused; and the engine hands
// them to the program at their shown size.
#include <spng.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/gdi/gdi_internal.h"
#include "platform/torva2/photo.h"
#include "platform/torva2/photo_rows.h"
#include "platform/torva2/trace.h"
#include "tests/torva2/bmp_files.h"
#include "tests/torva2/engine_fixture.h"

namespace torva2_test {
namespace {

namespace photo = layer::photo;

std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(std::string(PETAL_TESTDATA) + "/photos/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // XRGB
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

std::unique_ptr<photo::Photo> Open(const std::vector<uint8_t>& file, const char** refusal) {
    layer::MemoryBytes bytes(file);
    return photo::OpenPhoto(bytes, file.size(), refusal);
}

// The photo as the engine shows it on a screen of the size, the way given.
Image Shown(const std::string& name, photo::Size screen, photo::Fit fit = photo::Fit::Inside) {
    const std::vector<uint8_t> file = ReadFile(name);
    const char* refusal = nullptr;
    std::unique_ptr<photo::Photo> p = Open(file, &refusal);
    EXPECT_TRUE(p) << name << ": " << (refusal ? refusal : "");
    if (!p) return {};
    const photo::Layout layout = photo::FitPhoto(p->size(), screen, fit);
    Image image{layout.shown.width(), layout.shown.height(), {}};
    // Filled with a colour no photo here has, which every pixel must replace.
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0xFF123456);
    layer::MemoryBytes bytes(file);
    p->draw(bytes, layout, {0, 0, image.width, image.height}, image.pixels.data(), static_cast<size_t>(image.width));
    return image;
}

int Channel(uint32_t p, int c) { return static_cast<int>((p >> (16 - 8 * c)) & 0xFF); }

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(Channel(a, c) - Channel(b, c)) > tolerance) return false;
    return (a >> 24) == 0 && (b >> 24) == 0;
}

std::string Hex(uint32_t p) {
    char s[16];
    std::snprintf(s, sizeof s, "%08X", p);
    return s;
}

constexpr uint32_t kRed = 0xDC1E1E, kGreen = 0x1EC81E, kBlue = 0x1E1EDC, kWhite = 0xF0F0F0;

// The colours at the middles of the four quadrants, upright: top left,
// top right, bottom left, bottom right.
std::array<uint32_t, 4> Quadrants(const Image& image) {
    const int w = image.width, h = image.height;
    return {image.at(w / 4, h / 4), image.at(3 * w / 4, h / 4), image.at(w / 4, 3 * h / 4),
            image.at(3 * w / 4, 3 * h / 4)};
}

void ExpectQuadrants(const Image& image, std::array<uint32_t, 4> expected, int tolerance) {
    ASSERT_GT(image.width, 0);
    const std::array<uint32_t, 4> got = Quadrants(image);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(got[i], expected[i], tolerance))
            << "quadrant " << i << ": " << Hex(got[i]) << " for " << Hex(expected[i]);
}

TEST(PhotoFormats, EveryKindShowsUprightInItsColours) {
    struct Case {
        const char* file;
        photo::Size size;  // upright
        std::array<uint32_t, 4> quadrants;
        int tolerance;
    };
    const std::array<uint32_t, 4> quad{kRed, kGreen, kBlue, kWhite};
    const Case cases[] = {
        {"quad-1.jpg", {64, 48}, quad, 12},
        {"quad-2.jpg", {64, 48}, quad, 12},
        {"quad-3.jpg", {64, 48}, quad, 12},
        {"quad-4.jpg", {64, 48}, quad, 12},
        {"quad-5.jpg", {64, 48}, quad, 12},
        {"quad-6.jpg", {64, 48}, quad, 12},
        {"quad-7.jpg", {64, 48}, quad, 12},
        {"quad-8.jpg", {64, 48}, quad, 12},
        {"quad-6.png", {64, 48}, quad, 0},
        {"quad-6.webp", {64, 48}, quad, 12},
        {"quad-progressive.jpg", {64, 48}, quad, 12},
        {"quad-cmyk.jpg", {64, 48}, quad, 16},
        {"quad-16bit.png", {64, 48}, quad, 0},
        {"quad-interlaced.png", {64, 48}, quad, 0},
        // Transparent white over black.
        {"quad-palette.png", {64, 48}, {kRed, kGreen, kBlue, 0}, 0},
        {"quad-lossy.webp", {64, 48}, quad, 12},
        {"quad-lossless.webp", {64, 48}, quad, 0},
        {"quad.heic", {128, 96}, quad, 12},
        {"quad.avif", {128, 96}, quad, 12},
        // Upright by the file's own rotation and mirroring.
        {"quad-irot.avif", {128, 96}, quad, 12},
        {"quad-imir.avif", {128, 96}, quad, 12},
        {"quad-irot-imir.avif", {128, 96}, quad, 12},
        // Its red, green and blue are Display P3's, shown as sRGB's.
        {"quad-p3.jpg", {64, 48}, quad, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Image full = Shown(c.file, {640, 480});
        EXPECT_EQ(full.width, c.size.width);
        EXPECT_EQ(full.height, c.size.height);
        ExpectQuadrants(full, c.quadrants, c.tolerance);
        // Shrunk to a quarter of its area, it still stands the same way up.
        const Image half = Shown(c.file, {c.size.width / 2, c.size.height / 2});
        EXPECT_EQ(half.width, c.size.width / 2);
        EXPECT_EQ(half.height, c.size.height / 2);
        ExpectQuadrants(half, c.quadrants, c.tolerance + 4);
    }
}

TEST(PhotoFormats, TheDisplayP3FileHoldsOtherNumbersThanItShows) {
    // Decoded without its profile, the red quadrant is far from sRGB's red:
    // what the test above sees is the profile's conversion.
    const std::vector<uint8_t> file = ReadFile("quad-p3.jpg");
    tjhandle tj = tjInitDecompress();
    std::vector<uint8_t> rgb(64 * 48 * 3);
    ASSERT_EQ(
        tjDecompress2(tj, file.data(), static_cast<unsigned long>(file.size()), rgb.data(), 64, 0, 48, TJPF_RGB, 0), 0);
    tjDestroy(tj);
    const uint8_t* red = &rgb[(12 * 64 + 16) * 3];
    const uint32_t raw = (uint32_t{red[0]} << 16) | (red[1] << 8) | red[2];
    EXPECT_FALSE(Near(raw, kRed, 20)) << Hex(raw);
}

// A reference decode of the whole file, RGB.
Image ReferenceDecode(const std::string& name) {
    const std::vector<uint8_t> file = ReadFile(name);
    Image image;
    std::vector<uint8_t> rgb;
    if (name.ends_with(".jpg")) {
        tjhandle tj = tjInitDecompress();
        int w = 0, h = 0, sub = 0, space = 0;
        tjDecompressHeader3(tj, file.data(), static_cast<unsigned long>(file.size()), &w, &h, &sub, &space);
        rgb.resize(static_cast<size_t>(w) * h * 3);
        tjDecompress2(tj, file.data(), static_cast<unsigned long>(file.size()), rgb.data(), w, 0, h, TJPF_RGB, 0);
        tjDestroy(tj);
        image.width = w;
        image.height = h;
    } else if (name.ends_with(".png")) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.data(), file.size());
        spng_ihdr ihdr{};
        spng_get_ihdr(ctx, &ihdr);
        size_t bytes = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &bytes);
        rgb.resize(bytes);
        spng_decode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_RGB8, 0);
        spng_ctx_free(ctx);
        image.width = static_cast<int>(ihdr.width);
        image.height = static_cast<int>(ihdr.height);
    } else {
        uint8_t* out = WebPDecodeRGB(file.data(), file.size(), &image.width, &image.height);
        rgb.assign(out, out + static_cast<size_t>(image.width) * image.height * 3);
        WebPFree(out);
    }
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        image.pixels.push_back((uint32_t{rgb[i]} << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    return image;
}

// Each output pixel the mean of the source area it covers, in doubles.
Image ReferenceShrink(const Image& in, int w, int h) {
    Image out{w, h, {}};
    const double sx = static_cast<double>(in.width) / w, sy = static_cast<double>(in.height) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum[3] = {};
            for (int j = static_cast<int>(y * sy); j < in.height && j < (y + 1) * sy; ++j) {
                const double wy = std::min<double>(j + 1, (y + 1) * sy) - std::max<double>(j, y * sy);
                for (int i = static_cast<int>(x * sx); i < in.width && i < (x + 1) * sx; ++i) {
                    const double wx = std::min<double>(i + 1, (x + 1) * sx) - std::max<double>(i, x * sx);
                    for (int c = 0; c < 3; ++c) sum[c] += wx * wy * Channel(in.at(i, j), c);
                }
            }
            uint32_t p = 0;
            for (int c = 0; c < 3; ++c) p |= static_cast<uint32_t>(std::lround(sum[c] / (sx * sy))) << (16 - 8 * c);
            out.pixels.push_back(p);
        }
    return out;
}

TEST(PhotoFormats, GreyIsGrey) {
    const Image image = Shown("quad-grey.png", {640, 480});
    for (uint32_t p : Quadrants(image)) EXPECT_TRUE(Channel(p, 0) == Channel(p, 1) && Channel(p, 1) == Channel(p, 2));
    const auto q = Quadrants(image);
    // As light as the colours were: green lighter than red, red than blue, white lightest.
    EXPECT_GT(Channel(q[1], 0), Channel(q[0], 0));
    EXPECT_GT(Channel(q[0], 0), Channel(q[2], 0));
    EXPECT_GT(Channel(q[3], 0), 230);
    // Smaller than the screen, it is shown at 1:1: every pixel the file's own grey.
    const Image file = ReferenceDecode("quad-grey.png");
    ASSERT_EQ(image.width, file.width);
    ASSERT_EQ(image.height, file.height);
    EXPECT_TRUE(image.pixels == file.pixels);
}

// The shrink is an area average: the photo shrunk by the engine, against
// the reference shrink of an independent full-size decode, over its
// gradients. JPEG's tolerance allows for its decoding at half size from the
// DCT; lossless files are within rounding everywhere. The bottom-right
// quarter holds one-pixel stripes, which an average turns grey where point
// sampling would alias them into black and white bands.
TEST(PhotoFit, ShrinkIsTheAreaAverageOfAFullDecode) {
    struct Case {
        const char* file;
        double meanTolerance;  // over the gradients
        int maxTolerance;      // over the gradients, and for lossless files everywhere
    };
    for (const Case& c : {Case{"detail.png", 0.5, 1}, Case{"detail.webp", 1.0, 4}, Case{"detail.jpg", 1.5, 8}}) {
        SCOPED_TRACE(c.file);
        const Image shown = Shown(c.file, {128, 128});
        ASSERT_EQ(shown.width, 128);
        ASSERT_EQ(shown.height, 96);
        const Image reference = ReferenceShrink(ReferenceDecode(c.file), 128, 96);
        const bool lossless = !std::string(c.file).ends_with(".jpg");
        double total = 0;
        int counted = 0, worst = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 128; ++x) {
                const bool stripes = x >= 63 && y >= 47;
                if (stripes && !lossless) continue;
                for (int ch = 0; ch < 3; ++ch) {
                    const int d = std::abs(Channel(shown.at(x, y), ch) - Channel(reference.at(x, y), ch));
                    total += stripes ? 0 : d;
                    counted += stripes ? 0 : 1;
                    worst = std::max(worst, d);
                }
            }
        EXPECT_LE(total / counted, c.meanTolerance);
        EXPECT_LE(worst, c.maxTolerance);
        for (int y = 50; y < 96; y += 5)
            for (int x = 66; x < 128; x += 5) EXPECT_NEAR(Channel(shown.at(x, y), 1), 128, 40) << x << "," << y;
    }
}

TEST(PhotoFit, LayoutsOnTheScreen) {
    struct Case {
        photo::Size photo;
        photo::Size screen;
        photo::Fit fit;
        photo::Size scaled;
        layer::Rect shown;
    };
    using F = photo::Fit;
    const Case cases[] = {
        // Inside: the whole photo, as large as fits; a small one at 1:1.
        {{6000, 4000}, {1920, 1080}, F::Inside, {1620, 1080}, {0, 0, 1620, 1080}},
        {{4000, 6000}, {1920, 1080}, F::Inside, {720, 1080}, {0, 0, 720, 1080}},
        {{3840, 1080}, {1920, 1080}, F::Inside, {1920, 540}, {0, 0, 1920, 540}},
        {{800, 600}, {1920, 1080}, F::Inside, {800, 600}, {0, 0, 800, 600}},
        {{1, 60000}, {640, 480}, F::Inside, {1, 480}, {0, 0, 1, 480}},
        // Cover: as small as still covers, the overflow cut evenly.
        {{6000, 4000}, {1920, 1080}, F::Cover, {1920, 1280}, {0, 100, 1920, 1180}},
        {{4000, 6000}, {1920, 1080}, F::Cover, {1920, 2880}, {0, 900, 1920, 1980}},
        {{3000, 900}, {1920, 1080}, F::Cover, {3000, 900}, {540, 0, 2460, 900}},
        {{800, 600}, {1920, 1080}, F::Cover, {800, 600}, {0, 0, 800, 600}},
        // Actual: 1:1, the part the program shows of it.
        {{6000, 4000}, {1920, 1080}, F::Actual, {6000, 4000}, {0, 0, 1920, 1080}},
        {{800, 600}, {1920, 1080}, F::Actual, {800, 600}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        const photo::Layout l = photo::FitPhoto(c.photo, c.screen, c.fit);
        SCOPED_TRACE(std::to_string(c.photo.width) + "x" + std::to_string(c.photo.height) + " fit " +
                     std::to_string(static_cast<int>(c.fit)));
        EXPECT_EQ(l.scaled, c.scaled);
        EXPECT_EQ(l.shown, c.shown);
    }
}

TEST(PhotoFit, CoverAndActualShowTheirParts) {
    // detail.png on 100x100: covering, its middle 100 columns of 133;
    // actual size, its top-left 100x100 pixels exactly.
    const Image cover = Shown("detail.png", {100, 100}, photo::Fit::Cover);
    ASSERT_EQ(cover.width, 100);
    ASSERT_EQ(cover.height, 100);
    const Image reference = ReferenceShrink(ReferenceDecode("detail.png"), 133, 100);
    EXPECT_TRUE(Near(cover.at(0, 0), reference.at(16, 0), 1));
    EXPECT_TRUE(Near(cover.at(40, 30), reference.at(56, 30), 1));
    const Image actual = Shown("detail.png", {100, 100}, photo::Fit::Actual);
    const Image full = ReferenceDecode("detail.png");
    ASSERT_EQ(actual.width, 100);
    for (int y = 0; y < 100; y += 9)
        for (int x = 0; x < 100; x += 9) EXPECT_EQ(actual.at(x, y), full.at(x, y));
}

TEST(PhotoDamage, CutShortShowsWhatItHoldsAndBlackForTheRest) {
    for (const char* file : {"detail-cut.jpg", "detail-cut.png", "detail-cut.webp"}) {
        SCOPED_TRACE(file);
        const Image image = Shown(file, {320, 240});
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 240);
        const Image whole = ReferenceDecode(std::string(file).replace(6, 4, ""));
        // Its first rows, as the whole file's; its last row black.
        for (int x = 0; x < 160; x += 13) EXPECT_TRUE(Near(image.at(x, 2), whole.at(x, 2), 12)) << x;
        for (int x = 0; x < 320; x += 13) EXPECT_EQ(image.at(x, 239), 0u) << x;
    }
}

TEST(PhotoDamage, CorruptPixelsNeverStopTheDrawing) {
    for (const char* file : {"detail-corrupt.jpg", "detail-corrupt.png"}) {
        SCOPED_TRACE(file);
        const Image image = Shown(file, {320, 240});
        ASSERT_EQ(image.width, 320);
        const Image whole = ReferenceDecode("detail" + std::string(file).substr(14));
        for (int x = 0; x < 160; x += 13) EXPECT_TRUE(Near(image.at(x, 2), whole.at(x, 2), 12)) << x;
        // Every pixel was written: none keeps the fill.
        for (uint32_t p : image.pixels) ASSERT_EQ(p >> 24, 0u);
    }
}

TEST(PhotoDamage, UnreadableAndHugeHeadersAreRefusedWithTheirReason) {
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c :
         {Case{"unreadable.jpg", "not a JPEG that can be read"}, Case{"bomb.jpg", "more pixels than a screen can show"},
          Case{"bomb.png", "more pixels than a screen can show"}}) {
        const char* refusal = nullptr;
        EXPECT_FALSE(Open(ReadFile(c.file), &refusal)) << c.file;
        EXPECT_STREQ(refusal, c.reason) << c.file;
    }
}

// Through the engine, as the program loads pictures.
class EnginePhotoTest : public EngineTest {
protected:
    ~EnginePhotoTest() override { layer::gdi::SetScreenSize(screen_.width, screen_.height); }
    std::string copy(const std::string& name) {
        const std::vector<uint8_t> bytes = ReadFile(name);
        return drive_.write(name, std::string(bytes.begin(), bytes.end()));
    }
    ScratchDrive drive_;
    photo::Size screen_ = ScreenSize();

private:
    static photo::Size ScreenSize() {
        HDC screen = GetDC(0);
        photo::Size size{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
        ReleaseDC(0, screen);
        return size;
    }
};

TEST_F(EnginePhotoTest, APhotoComesAtItsShownSizeWithoutPalette) {
    struct Case {
        WORD fit;
        int width, height;
    };
    // detail.jpg, 320x240, on the test's 640x480 screen and on a 200x100 one.
    layer::gdi::SetScreenSize(200, 100);
    const std::string path = copy("detail.jpg");
    for (const Case& c : {Case{0, 133, 100}, Case{1, 200, 100}, Case{2, 200, 100}, Case{7, 133, 100}}) {
        SCOPED_TRACE(c.fit);
        EngineSetPhotoFit(c.fit);
        HDC screen = CreateCompatibleDC(0);
        HPALETTE palette = 999;
        HBITMAP bitmap = EngineLoadPicture(screen, path.c_str(), &palette);
        ASSERT_NE(bitmap, 0);
        EXPECT_EQ(palette, 0);
        BITMAP bm{};
        GetObject(bitmap, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.width);
        EXPECT_EQ(bm.bmHeight, c.height);
        DeleteObject(bitmap);
        DeleteDC(screen);
    }
}

TEST_F(EnginePhotoTest, ARefusedPhotoGivesZeroWithItsReasonInTheTrace) {
    std::ostringstream trace;
    layer::torva2::SetTrace(&trace, [] { return uint64_t{0}; });
    const std::string path = copy("bomb.png");
    HPALETTE palette = 999;
    EXPECT_EQ(EngineLoadPicture(0, path.c_str(), &palette), 0);
    EXPECT_EQ(palette, 0);
    layer::torva2::SetTrace(nullptr, {});
    EXPECT_NE(trace.str().find("-> 0 (more pixels than a screen can show)"), std::string::npos) << trace.str();
}

}  // namespace
}  // namespace torva2_test
