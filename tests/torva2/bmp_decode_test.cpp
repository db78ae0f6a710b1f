// The bitmap decoder against the reference pictures, the broken and odd
// files of the test data, and small hand-made files for the edge cases; each
// test on every vector path this processor runs.
#include "platform/torva2/bmp_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "tests/support/bmp.h"
#include "tests/support/bytes.h"
#include "tests/support/vector_paths.h"

namespace layer {
namespace {

namespace fs = std::filesystem;

// The build defines PETAL_TESTDATA as the root of the test data, and the file names in the tables
// below are relative to it. In bmp/good the reference picture of a bitmap lies beside it, with the
// same stem and the extension .ppm.
const fs::path kTestData = PETAL_TESTDATA;

// Reads a little-endian 32-bit value: bytes 36 04 00 00 give 0x436. Each byte is widened to
// uint32_t before its shift, since a uint8_t would promote to int and a top byte of 0x80 or more
// would run into the sign bit. There is no bounds check, so the four bytes from `at` must exist.
uint32_t Le32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// A file that cannot be opened gives an empty vector and no error. The decoder refuses an empty
// file, so a wrong name shows up as a failed decode in the calling test. The stream buffer
// iterators read raw bytes, so whitespace in the data is kept.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary PPM (P6, maxval 255, no comments) as XRGB pixels.
std::optional<Surface> ReadPpm(const fs::path& path) {
    // Gives nullopt for a missing file, an unexpected header or samples that end early, so a
    // caller can assert on the result before it compares pixels. Samples 01 02 03 become 0x010203
    // with the top byte 0, the same layout as decoded pixels.
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();  // the one whitespace byte before the samples
    // Checked before the surface is made, so a header that failed to parse never reaches the
    // Surface constructor as a size of 0 or less.
    if (!in || magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return std::nullopt;
    Surface s(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t rgb[3];
            if (!in.read(reinterpret_cast<char*>(rgb), 3)) return std::nullopt;
            s.row(y)[x] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
        }
    }
    return s;
}

// The extension filter leaves out the .ppm references that lie among the bitmaps. Directory order
// is unspecified, so the names are sorted to give the tests the same order on every machine.
std::vector<std::string> BmpNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kTestData / folder)) {
        if (entry.path().extension() == ".bmp") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A test of one file at a time, on a vector path: "pal8os2_avx2".
template <typename File>
class FileOnPath : public testing::TestWithParam<std::tuple<File, VectorPath>> {
protected:
    // GetParam comes from a base class that depends on File, so it is found only through `this->`;
    // the same holds for the initializer of path_.
    const File& file() const { return std::get<0>(this->GetParam()); }

private:
    // Forced when GoogleTest constructs the fixture for a test and put back when it destroys it,
    // so the whole test body runs on the path and the next test starts from the one that was
    // active before.
    petal_test::ForcedVectorPath path_{std::get<1>(this->GetParam())};
};

// The overload for parameters that are plain file names. It has to stand before TestName:
// argument-dependent lookup for a std::string searches only namespace std, so a later declaration
// here would not be found when the template is instantiated.
std::string FileName(const std::string& file) { return file; }

template <typename File>
std::string TestName(const testing::TestParamInfo<std::tuple<File, VectorPath>>& info) {
    // GoogleTest accepts only letters, digits and underscores in a parameter's name, and the names
    // within a suite must be unique. So "rgb16-565.bmp" on avx2 becomes "rgb16_565_avx2"; two
    // files that differ only in '-' against '_' would collide.
    std::string name = fs::path(FileName(std::get<0>(info.param))).stem().string();
    std::replace(name.begin(), name.end(), '-', '_');
    return name + "_" + VectorPathName(std::get<1>(info.param));
}

template <typename File>
auto OnEveryPath(const std::vector<File>& files) {
    // Pairs each file with each path this processor can run: 6 files on 3 paths make 18 tests. The
    // tuple order, file first and path second, is what FileOnPath and TestName unpack.
    return testing::Combine(testing::ValuesIn(files), testing::ValuesIn(petal_test::VectorPaths(true)));
}

// The largest difference in any one of the three colour channels: 0x10FF00 against 0x11FD00 gives
// 2, from green. The channels are cast to int before the subtraction because an unsigned
// difference would wrap. The top byte is not compared, so callers that care about it check it
// themselves.
int ChannelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return most;
}

// --- Reference pictures -------------------------------------------------------

class GoodFile : public FileOnPath<std::string> {};

// Compares the whole picture with the .ppm beside the bitmap. The sizes are asserted first because
// the loops index both surfaces with the decoded picture's width and height.
TEST_P(GoodFile, MatchesReferencePixels) {
    const fs::path bmp = kTestData / "bmp/good" / file();
    const std::optional<Surface> expected = ReadPpm(fs::path(bmp).replace_extension(".ppm"));
    ASSERT_TRUE(expected) << "no reference picture";
    const std::optional<DecodedPicture> decoded = DecodeBmp(ReadFile(bmp));
    ASSERT_TRUE(decoded);
    const Surface& got = decoded->pixels;
    ASSERT_EQ(got.width(), expected->width());
    ASSERT_EQ(got.height(), expected->height());
    // 16-bit channels may be widened to 8 bits in more than one right way.
    const int tolerance = file().starts_with("rgb16") ? 1 : 0;
    int mismatches = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const uint32_t g = got.pixel(x, y);
            const uint32_t e = expected->pixel(x, y);
            // The top byte must be 0 even where the colours agree, since ChannelDifference does
            // not look at it. With a tolerance of 0 the colours have to match exactly.
            if ((g >> 24) != 0 || ChannelDifference(g, e) > tolerance) {
                // Counts each mismatch but prints the first three, so a wholly wrong picture does
                // not flood the log; the total is reported by the check after the loops.
                if (++mismatches <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << g << " not " << e;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The file list is read from the folder, so a bitmap added to bmp/good becomes a test by itself
// and fails with "no reference picture" until its .ppm is there too.
INSTANTIATE_TEST_SUITE_P(BmpSuite, GoodFile, OnEveryPath(BmpNames("bmp/good")), TestName<std::string>);

// The fixture carries only the vector path. The files are looped over inside the test body, so one
// test covers the whole table on one path and SCOPED_TRACE tells which file failed.
class BmpPalette : public petal_test::EveryVectorPath {};

// Checks the number of entries, the first colour and that the decoded pixels are colours of the
// table. The sizes show the rules for the count: 256 when the file names none at 8 bpp, fewer when
// the pixel data starts before the declared table ends, and never more than the bit count can
// index.
TEST_P(BmpPalette, IsTheFilesColourTable) {
    struct Case {
        const char* file;
        size_t entries;
        uint32_t first;
    };
    const Case cases[] = {
        {"bmp/good/pal1bg.bmp", 2, 0x4040FF},
        {"bmp/good/pal1wb.bmp", 2, 0xFFFFFF},
        {"bmp/good/pal4.bmp", 12, 0x000000},
        {"bmp/good/pal8-0.bmp", 256, 0x000000},                   // no count given: 2^bpp
        {"bmp/good/pal8os2.bmp", 256, 0x000000},                  // 3-byte entries
        {"bmp/questionable/pal8os2sp.bmp", 252, 0x000000},        // cut at the pixel data
        {"bmp/questionable/pal8oversizepal.bmp", 256, 0x000000},  // more declared than 8 bits can index
        {"bmp/good/rgb24pal.bmp", 0, 0},                          // tables of direct-colour files are dropped
        {"bmp/good/rgb16-565pal.bmp", 0, 0},
        {"bmp/good/rgb32.bmp", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<DecodedPicture> decoded = DecodeBmp(ReadFile(kTestData / c.file));
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->palette.size(), c.entries);
        // Direct-colour files give an empty palette, so there is no first entry to read and no
        // table for the pixels to come from.
        if (c.entries == 0) continue;
        EXPECT_EQ(decoded->palette[0], c.first);
        const Surface& s = decoded->pixels;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                ASSERT_NE(std::find(decoded->palette.begin(), decoded->palette.end(), s.pixel(x, y)),
                          decoded->palette.end());
            }
        }
    }
}

// --- Broken and questionable files ---------------------------------------------

// Every file of bmp/bad and bmp/questionable: why it is refused, or nullptr
// when it shows (all are 127 x 64). Only a file whose headers cannot be
// placed, or whose format the decoder does not read, is refused; damage in
// the pixels alone shows what the file holds.
const std::map<std::string, const char*> kOddFiles = {
    {"bmp/bad/badbitcount.bmp", "unknown bit count"},
    {"bmp/bad/badbitssize.bmp", nullptr},  // the image size field is not needed
    {"bmp/bad/baddens1.bmp", nullptr},     // the density is not used
    {"bmp/bad/baddens2.bmp", nullptr},
    {"bmp/bad/badfilesize.bmp", nullptr},  // the file size field is not needed
    {"bmp/bad/badheadersize.bmp", "unknown header size"},
    {"bmp/bad/badpalettesize.bmp", nullptr},  // the table is cut at the pixel data
    {"bmp/bad/badplanes.bmp", "planes other than 1"},
    {"bmp/bad/badrle.bmp", nullptr},      // runs past the ends of their rows: cut there
    {"bmp/bad/badrle4.bmp", nullptr},     // runs past the ends of their rows: cut there
    {"bmp/bad/badrle4bis.bmp", nullptr},  // moves past the right edge: cut there
    {"bmp/bad/badrle4ter.bmp", nullptr},  // moves right past the edge and up: cut there
    {"bmp/bad/badrlebis.bmp", nullptr},   // moves past the right edge: cut there
    {"bmp/bad/badrleter.bmp", nullptr},   // moves right past the edge and up: cut there
    {"bmp/bad/badwidth.bmp", "width of 0 or less"},
    {"bmp/bad/pal8badindex.bmp", nullptr},  // indices past the short table are black
    {"bmp/bad/reallybig.bmp", "larger than the size limit"},
    {"bmp/bad/rgb16-880.bmp", nullptr},  // a channel with an empty mask is black
    {"bmp/bad/rletopdown.bmp", "top-down RLE"},
    {"bmp/bad/shortfile.bmp", nullptr},  // the rows it holds, the rest black
    {"bmp/questionable/pal1huffmsb.bmp", "Huffman compression"},
    {"bmp/questionable/pal1p1.bmp", nullptr},
    {"bmp/questionable/pal2.bmp", nullptr},
    {"bmp/questionable/pal2color.bmp", nullptr},
    {"bmp/questionable/pal4rlecut.bmp", nullptr},
    {"bmp/questionable/pal4rletrns.bmp", nullptr},
    {"bmp/questionable/pal8offs.bmp", nullptr},
    {"bmp/questionable/pal8os2-hs.bmp", nullptr},
    {"bmp/questionable/pal8os2-sz.bmp", nullptr},
    {"bmp/questionable/pal8os2sp.bmp", nullptr},
    {"bmp/questionable/pal8os2v2-16.bmp", nullptr},
    {"bmp/questionable/pal8os2v2-40sz.bmp", nullptr},
    {"bmp/questionable/pal8os2v2-sz.bmp", nullptr},
    {"bmp/questionable/pal8os2v2.bmp", nullptr},
    {"bmp/questionable/pal8oversizepal.bmp", nullptr},
    {"bmp/questionable/pal8rlecut.bmp", nullptr},
    {"bmp/questionable/pal8rletrns.bmp", nullptr},
    {"bmp/questionable/rgb16-231.bmp", nullptr},
    {"bmp/questionable/rgb16-3103.bmp", nullptr},
    {"bmp/questionable/rgb16faketrns.bmp", nullptr},
    {"bmp/questionable/rgb24jpeg.bmp", "JPEG compression"},
    {"bmp/questionable/rgb24largepal.bmp", nullptr},
    {"bmp/questionable/rgb24lprof.bmp", nullptr},
    {"bmp/questionable/rgb24png.bmp", "PNG compression"},
    {"bmp/questionable/rgb24prof.bmp", nullptr},
    {"bmp/questionable/rgb24prof2.bmp", nullptr},
    {"bmp/questionable/rgb24rle24.bmp", "RLE24 compression"},
    {"bmp/questionable/rgb32-111110.bmp", nullptr},
    {"bmp/questionable/rgb32-7187.bmp", nullptr},
    {"bmp/questionable/rgb32-xbgr.bmp", nullptr},
    {"bmp/questionable/rgb32fakealpha.bmp", nullptr},
    {"bmp/questionable/rgb32h52.bmp", nullptr},
    {"bmp/questionable/rgba16-1924.bmp", nullptr},
    {"bmp/questionable/rgba16-4444.bmp", nullptr},
    {"bmp/questionable/rgba16-5551.bmp", nullptr},
    {"bmp/questionable/rgba32-1.bmp", nullptr},
    {"bmp/questionable/rgba32-1010102.bmp", nullptr},
    {"bmp/questionable/rgba32-2.bmp", nullptr},
    {"bmp/questionable/rgba32-61754.bmp", nullptr},
    {"bmp/questionable/rgba32-81284.bmp", nullptr},
    {"bmp/questionable/rgba32abf.bmp", nullptr},
    {"bmp/questionable/rgba32h56.bmp", nullptr},
    {"bmp/questionable/rgba64.bmp", "unknown bit count"},
};

class BmpOddFiles : public petal_test::EveryVectorPath {};

// Walks the folders and not the list, so a bitmap added to either folder fails until kOddFiles
// says what should become of it. A nullptr in the list means the file decodes; a text is the exact
// refusal the decoder must give.
TEST_P(BmpOddFiles, DecodeOrRejectAsListed) {
    for (const char* folder : {"bmp/bad", "bmp/questionable"}) {
        for (const std::string& name : BmpNames(folder)) {
            const std::string key = std::string(folder) + "/" + name;
            SCOPED_TRACE(key);
            const auto listed = kOddFiles.find(key);
            ASSERT_NE(listed, kOddFiles.end()) << "not in the list";
            const char* refusal = nullptr;
            const std::optional<DecodedPicture> decoded = DecodeBmp(ReadFile(kTestData / key), &refusal);
            // Compares both directions at once: a listed refusal that decodes fails here just as a
            // listed picture that is refused does. Past this point a refused file has a text in
            // the list, so EXPECT_STREQ has something to compare with.
            ASSERT_EQ(decoded.has_value(), listed->second == nullptr);
            if (!decoded) {
                EXPECT_STREQ(refusal, listed->second);
                continue;
            }
            EXPECT_EQ(decoded->pixels.width(), 127);
            EXPECT_EQ(decoded->pixels.height(), 64);
        }
    }
}

// Files damaged in their pixels show the reference picture where they hold
// it and black where they do not.
TEST_P(BmpOddFiles, DamagedPixelsShowWhatTheyHold) {
    struct Case {
        const char* file;
        const char* reference;
        int shown;  // at least this many pixels of the reference that are not black show
    };
    const Case cases[] = {
        {"bmp/bad/shortfile.bmp", "pal1", 300},  // 13 rows and 24 pixels
        {"bmp/bad/pal8badindex.bmp", "pal8", 2300},
        {"bmp/bad/badrlebis.bmp", "pal8rle", 5500},
        {"bmp/bad/badrle4bis.bmp", "pal4rle", 4200},
        {"bmp/questionable/pal8rlecut.bmp", "pal8rle", 5500},
        {"bmp/questionable/pal4rlecut.bmp", "pal4rle", 3900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<DecodedPicture> decoded = DecodeBmp(ReadFile(kTestData / c.file));
        const std::optional<Surface> expected = ReadPpm(kTestData / "bmp/good" / (std::string(c.reference) + ".ppm"));
        ASSERT_TRUE(decoded && expected);
        int shown = 0;
        // Walks both pictures as one run of 127 * 64 = 8128 pixels, which relies on both having
        // that size and on rows stored back to back. The message turns the index back into a
        // position: 130 is column 3 of row 1.
        for (int i = 0; i < 127 * 64; ++i) {
            const uint32_t got = decoded->pixels.data()[i], want = expected->data()[i];
            // The one wrong result is a colour that is neither the reference's nor black, such as
            // a pixel decoded from the wrong place in the file.
            ASSERT_TRUE(got == want || got == 0) << "pixel " << i % 127 << "," << i / 127 << std::hex << " is " << got;
            // Black pixels that match are not counted, since they look the same whether the file
            // held them or not. Without the minimum checked below, an entirely black picture would
            // pass.
            if (got == want && want != 0) ++shown;
        }
        EXPECT_GE(shown, c.shown);
    }
}

// Several odd files hold the same picture as a reference file.
TEST_P(BmpOddFiles, SamePictureAsTheReference) {
    struct Case {
        const char* file;
        const char* reference;
    };
    const Case cases[] = {
        {"bmp/bad/badpalettesize.bmp", "pal8"},
        {"bmp/questionable/pal8offs.bmp", "pal8"},
        {"bmp/questionable/pal8os2sp.bmp", "pal8"},
        {"bmp/questionable/pal8os2v2-16.bmp", "pal8"},
        {"bmp/questionable/pal8os2v2.bmp", "pal8"},
        {"bmp/questionable/pal8oversizepal.bmp", "pal8"},
        {"bmp/bad/baddens1.bmp", "pal1"},
        {"bmp/questionable/rgb24largepal.bmp", "rgb24"},
        {"bmp/questionable/rgb32-xbgr.bmp", "rgb24"},
        {"bmp/questionable/rgb32h52.bmp", "rgb24"},
        {"bmp/questionable/rgb32fakealpha.bmp", "rgb24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<DecodedPicture> decoded = DecodeBmp(ReadFile(kTestData / c.file));
        const std::optional<Surface> expected = ReadPpm(kTestData / "bmp/good" / (std::string(c.reference) + ".ppm"));
        ASSERT_TRUE(decoded && expected);
        // An exact comparison, top byte included. The files differ from their references in
        // headers, tables or layout and not in the picture, so no tolerance is given.
        ASSERT_TRUE(std::equal(decoded->pixels.data(), decoded->pixels.data() + 127 * 64, expected->data()));
    }
}

// Each prefix copied into its own buffer, so the sanitizer sees any read past
// it. A prefix that ends before the pixels is refused; every longer one shows
// what it holds and black for the rest. For uncompressed rows that is exactly
// the pixels whose bits it holds; an RLE stream shows more as it grows.
struct Truncated {
    const char* name;
    int bitCount;  // 0: RLE
};
// Declared after TestName and still found by it: Truncated belongs to this namespace, so
// argument-dependent lookup sees this overload when the template is instantiated.
std::string FileName(const Truncated& t) { return t.name; }

class BmpTruncated : public FileOnPath<Truncated> {};

// Decodes the file at each length from 0 bytes to the whole and checks the picture against what
// those bytes can hold. For uncompressed files the expected pixel is worked out from its bit
// position; for RLE the shown pixels may only grow in number from one length to the next.
TEST_P(BmpTruncated, APrefixShowsWhatItHolds) {
    const Truncated& c = file();
    const std::vector<uint8_t> whole = ReadFile(kTestData / "bmp/good" / c.name);
    const std::optional<DecodedPicture> full = DecodeBmp(whole);
    ASSERT_TRUE(full);
    const Surface& all = full->pixels;
    // Bytes 10 to 13 of the file hold where the pixels start. It is also the shortest length that
    // decodes: a prefix of exactly this many bytes gives a picture that is black throughout.
    const size_t offset = Le32At(whole, 10);
    // Bytes in a stored row, rounded up to a multiple of 4: 127 pixels at 1 bpp take (127 + 31) /
    // 32 * 4 = 16 bytes, and at 24 bpp 3079 / 32 * 4 = 384. For RLE the bit count is 0 and the
    // value is not used.
    const size_t stride = (static_cast<size_t>(all.width()) * static_cast<size_t>(c.bitCount) + 31) / 32 * 4;
    std::optional<DecodedPicture> previous;
    for (size_t size = 0; size <= whole.size(); ++size) {
        const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size));
        const std::optional<DecodedPicture> decoded = DecodeBmp(prefix);
        ASSERT_EQ(decoded.has_value(), size >= offset) << size << " bytes";
        if (!decoded) continue;
        // The first pixel that breaks the rule, checked without an assertion per pixel.
        const Surface& got = decoded->pixels;
        // Both loops stop once this is set, so a bad prefix is reported with its first wrong
        // pixel, in rows from the top.
        std::optional<std::pair<int, int>> wrong;
        for (int y = 0; y < all.height() && !wrong; ++y) {
            for (int x = 0; x < all.width() && !wrong; ++x) {
                const uint32_t pixel = got.pixel(x, y);
                bool right;
                if (c.bitCount > 0) {
                    // The bit just past the pixel, counted from the start of the pixels.
                    const size_t end = stride * 8 * static_cast<size_t>(all.height() - 1 - y) +
                                       (static_cast<size_t>(x) + 1) * static_cast<size_t>(c.bitCount);
                    // Rows are stored bottom first, hence height - 1 - y above. At 1 bpp with
                    // 16-byte rows, the bottom left pixel has end = 1 and the pixel above it end =
                    // 129. One byte past the offset therefore shows the first eight pixels of the
                    // bottom row, while a pixel with just some of its bits in the prefix must be
                    // black.
                    right = pixel == (offset * 8 + end <= size * 8 ? all.pixel(x, y) : 0u);
                } else {
                    // Black or the picture's, and nothing shown at a shorter prefix lost.
                    right = (pixel == all.pixel(x, y) || pixel == 0) &&
                            !(previous && previous->pixels.pixel(x, y) != 0 && pixel != all.pixel(x, y));
                }
                if (!right) wrong = std::pair{x, y};
            }
        }
        ASSERT_FALSE(wrong) << size << " bytes: pixel " << wrong->first << "," << wrong->second;
        // Kept for the RLE check at the next length: a pixel that showed a colour there must still
        // show the picture's.
        previous = decoded;
    }
    // The last prefix is the whole file, so `previous` now holds its decode, which must equal the
    // picture decoded at the start. The ASSERT on has_value has made sure that it is set.
    EXPECT_TRUE(std::equal(all.data(), all.data() + all.width() * all.height(), previous->pixels.data()));
}

// --- Hand-made files ------------------------------------------------------------

using petal_test::BmpFile;
using petal_test::EncodeBmp;
using petal_test::Put16;
using petal_test::Put32;

// Values for the compression field, which lies at byte 30 of the file. BmpFile leaves the field
// out for uncompressed files, and the header cases patch other numbers straight into it.
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// Overwrites a field in place with the low `bytes` bytes of the value, least significant first:
// 0xFFFFFFFE in 4 bytes becomes FE FF FF FF, which reads as -2 in a signed field. The field must
// lie within the file, since the vector is not grown.
void Patch(std::vector<uint8_t>& file, size_t offset, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The picture as a flat list, top row first and left to right, so it can be compared with a
// literal list. It reads width * height pixels in one go and so relies on rows without gaps
// between them.
std::vector<uint32_t> Pixels(const Surface& s) { return {s.data(), s.data() + s.width() * s.height()}; }

// All six are different and none is black, so black in a result can only mean a pixel that was not
// set or an index past the table. The three channels of each colour differ as well, so swapped
// channels would show.
const std::vector<uint32_t> kColours{0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x123456};

class BmpHeader : public petal_test::EveryVectorPath {};

TEST_P(BmpHeader, BrokenFieldsAreRejected) {
    // 2 x 2, 8 bpp, two colours: the fields below are patched into it.
    const std::vector<uint8_t> base =
        EncodeBmp({.width = 2, .height = 2, .colours = {0x111111, 0x222222}, .pixels = {0, 1, 0, 0, 1, 0, 0, 0}});
    // The unpatched file must decode, or the refusals below would prove nothing about the patched
    // fields.
    ASSERT_TRUE(DecodeBmp(base));
    // The length of the file, for the case whose pixel offset lies one byte past it. An offset
    // equal to the length is accepted, as PixelsCutShortShowWhatTheyHold checks.
    const uint32_t size = static_cast<uint32_t>(base.size());
    struct Case {
        const char* what;
        // Offsets count from the start of the file, where the info header begins at 14: its size
        // is at 14, width at 18, height at 22, planes at 26, bit count at 28 and compression at
        // 30. Each case patches one field.
        size_t offset;
        uint32_t value;
        size_t bytes;
        const char* refusal;
    };
    const Case cases[] = {
        {"signature", 0, 'B' | 'A' << 8, 2, "not a bitmap file"},
        {"header size 41", 14, 41, 4, "unknown header size"},
        {"header size past the file", 14, 124, 4, "header cut short"},
        {"width 0", 18, 0, 4, "width of 0 or less"},
        {"negative width", 18, 0xFFFFFFFE, 4, "width of 0 or less"},
        {"height 0", 22, 0, 4, "height of 0"},
        {"too wide", 18, kMaxPictureDimension + 1, 4, "larger than the size limit"},
        {"planes 0", 26, 0, 2, "planes other than 1"},
        {"planes 2", 26, 2, 2, "planes other than 1"},
        {"bit count 0", 28, 0, 2, "unknown bit count"},
        {"bit count 3", 28, 3, 2, "unknown bit count"},
        {"bit count 64", 28, 64, 2, "unknown bit count"},
        {"RLE4 with 8 bpp", 30, kRle4, 4, "RLE4 with a bit count other than 4"},
        {"bit fields with 8 bpp", 30, kBitFields, 4, "bit fields with a bit count other than 16 or 32"},
        {"JPEG", 30, 4, 4, "JPEG compression"},
        {"PNG", 30, 5, 4, "PNG compression"},
        {"unknown compression", 30, 7, 4, "unknown compression"},
        {"offset past the end", 10, size + 1, 4, "pixel data offset outside the file"},
        {"offset inside the header", 10, 40, 4, "pixel data offset outside the file"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a patch does not carry over and the refusal comes
        // from this case's field alone.
        std::vector<uint8_t> file = base;
        Patch(file, c.offset, c.value, c.bytes);
        const char* refusal = nullptr;
        EXPECT_FALSE(DecodeBmp(file, &refusal)) << c.what;
        EXPECT_STREQ(refusal, c.refusal) << c.what;
    }
    // Starts out non-null to show that a successful decode resets the pointer; a caller may then
    // reuse one variable across files without reading an old reason.
    const char* refusal = "stale";
    EXPECT_TRUE(DecodeBmp(base, &refusal));
    EXPECT_EQ(refusal, nullptr) << "a decoded file has no refusal";
}

// Fields that leave the pixel array short of the picture: what it holds shows, the rest is black.
TEST_P(BmpHeader, PixelsCutShortShowWhatTheyHold) {
    const std::vector<uint8_t> base =
        EncodeBmp({.width = 2, .height = 2, .colours = {0x111111, 0x222222}, .pixels = {0, 1, 0, 0, 1, 0, 0, 0}});
    const uint32_t size = static_cast<uint32_t>(base.size());
    constexpr uint32_t a = 0x111111, b = 0x222222;
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        std::vector<uint32_t> pixels;  // top row first
    };
    // The stored rows are a b, then b a, bottom first. With the offset at size - 4 the second row
    // is the first one read, so b a lands at the bottom. With a width of 5 a row takes 8 bytes, so
    // both old rows and their padding form one: 0 1 0 0 1 gives a b a a b. With a height of 3 the
    // two rows keep their places under a black one.
    const Case cases[] = {
        {"rows past the end", 10, size - 4, {0, 0, b, a}},
        {"pixels at the very end", 10, size, {0, 0, 0, 0}},
        {"taller than the data", 22, 3, {0, 0, b, a, a, b}},
        {"wider than the data", 18, 5, {0, 0, 0, 0, 0, a, b, a, a, b}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = base;
        Patch(file, c.offset, c.value, 4);
        const char* refusal = "stale";
        const std::optional<DecodedPicture> decoded = DecodeBmp(file, &refusal);
        ASSERT_TRUE(decoded) << c.what << ": " << refusal;
        EXPECT_EQ(Pixels(decoded->pixels), c.pixels) << c.what;
    }
}

TEST_P(BmpHeader, TopDownAndPaddingOfTheLastRow) {
    // 1 x 2 at 24 bpp: rows of 3 bytes padded to 4; the last row may lack its padding.
    const BmpFile bmp{.width = 1, .height = 2, .bitCount = 24, .pixels = {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06}};
    // Pixels are stored blue, green, red, so 01 02 03 is 0x030201. The first stored row is the
    // bottom one and so comes last in the flat list.
    const std::optional<DecodedPicture> bottomUp = DecodeBmp(EncodeBmp(bmp));
    ASSERT_TRUE(bottomUp);
    EXPECT_EQ(Pixels(bottomUp->pixels), (std::vector<uint32_t>{0x060504, 0x030201}));

    BmpFile topDown = bmp;
    // A negative height means that the first stored row is the top one. The same bytes then give
    // the same two colours in the opposite order, and the picture still has two rows.
    topDown.height = -2;
    const std::optional<DecodedPicture> flipped = DecodeBmp(EncodeBmp(topDown));
    ASSERT_TRUE(flipped);
    EXPECT_EQ(Pixels(flipped->pixels), (std::vector<uint32_t>{0x030201, 0x060504}));

    // Without the last byte the top row has no whole pixel: it is black.
    BmpFile cut = bmp;
    // Leaves 04 05 of the top row's three bytes. The bottom row, stored first, is untouched.
    cut.pixels.pop_back();
    const std::optional<DecodedPicture> short_ = DecodeBmp(EncodeBmp(cut));
    ASSERT_TRUE(short_);
    EXPECT_EQ(Pixels(short_->pixels), (std::vector<uint32_t>{0, 0x030201}));
}

TEST_P(BmpHeader, SizeLimits) {
    struct Case {
        int width;
        int height;
        bool decodes;
    };
    // RLE files need no pixel data, so only the limit decides.
    const Case cases[] = {
        {kMaxPictureDimension, 1, true},
        {kMaxPictureDimension + 1, 1, false},
        {1, kMaxPictureDimension, true},
        {1, kMaxPictureDimension + 1, false},
        {8192, 8193, false},
        {0x7FFFFFFF, 0x7FFFFFFF, false},
    };
    // Keeps the 8192 x 8193 case meaningful: its 67,117,056 pixels must exceed the limit on the
    // picture's area. If that limit is raised past this, the build stops here and the case needs
    // larger numbers.
    static_assert(int64_t{8192} * 8193 > kMaxPicturePixels);
    // The limits are inclusive, as the pairs at kMaxPictureDimension and one above it show. The
    // case with both sides at 0x7FFFFFFF has a product far beyond 32 bits, so an area computed in
    // an int would overflow.
    for (const Case& c : cases) {
        const auto decoded = DecodeBmp(
            EncodeBmp({.width = c.width, .height = c.height, .compression = kRle8, .colours = {0}, .pixels = {0, 1}}));
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.width << " x " << c.height;
    }
}

class BmpIndexed : public petal_test::EveryVectorPath {};

TEST_P(BmpIndexed, PackedRowsAndTheColourTable) {
    struct Case {
        const char* what;
        int bitCount;
        size_t tableSize;
        int width;
        std::vector<uint8_t> row;  // one stored row, padded to 4 bytes
        std::vector<int> indices;  // expected; -1: black
    };
    // Indices are packed from the high bits down: at 2 bpp 0b00011011 reads 0, 1, 2, 3, and at 4
    // bpp 0x50 0x30 reads 5, 0, 3. In the last case the three set bits are pixels 5 to 7 of a row
    // 5 wide; looked up, they would be past the one-entry table, but they are padding and must not
    // affect the row.
    const Case cases[] = {
        {"1 bpp", 1, 2, 10, {0b10110001, 0b01000000, 0, 0}, {1, 0, 1, 1, 0, 0, 0, 1, 0, 1}},
        {"2 bpp", 2, 4, 5, {0b00011011, 0b10000000, 0, 0}, {0, 1, 2, 3, 2}},
        {"4 bpp", 4, 6, 3, {0x50, 0x30, 0, 0}, {5, 0, 3}},
        {"8 bpp", 8, 6, 3, {5, 4, 0, 0}, {5, 4, 0}},
        {"index past a short table is black", 8, 5, 3, {1, 5, 0, 0}, {1, -1, 0}},
        {"1 bpp, one colour, index 1 is black", 1, 1, 8, {0b00000100, 0, 0, 0}, {0, 0, 0, 0, 0, -1, 0, 0}},
        {"4 bpp, index 15 past six colours", 4, 6, 3, {0xF5, 0xF0, 0, 0}, {-1, 5, -1}},
        {"bits past the width are not looked up", 1, 1, 5, {0b00000111, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first tableSize colours of kColours, so an index means the same colour in each case
        // and one past the table has no entry in the file.
        const std::vector<uint32_t> table(kColours.begin(), kColours.begin() + static_cast<ptrdiff_t>(c.tableSize));
        const auto decoded =
            DecodeBmp(EncodeBmp({.width = c.width, .bitCount = c.bitCount, .colours = table, .pixels = c.row}));
        ASSERT_TRUE(decoded);
        std::vector<uint32_t> expected;
        for (int i : c.indices) expected.push_back(i < 0 ? 0 : kColours[static_cast<size_t>(i)]);
        EXPECT_EQ(Pixels(decoded->pixels), expected);
        // The palette comes back as the file gave it: a table shorter than the bit count allows is
        // not filled up with black entries, although pixels beyond it are black.
        EXPECT_EQ(decoded->palette, table);
    }
}

// --- RLE ------------------------------------------------------------------------

class BmpRle : public petal_test::EveryVectorPath {};

// The position follows from the codes: the run and the literal fill columns 0 to 4 of the bottom
// row. On the middle row the move leads to column 2, where index 3 is written and the column
// becomes 3. One right and one up is then column 4 of the top row. Pixels that a move skips stay
// black.
TEST_P(BmpRle, Rle8RunsMovesAndUnsetPixels) {
    // 5 x 3, bottom row first.
    const std::vector<uint8_t> stream = {
        2, 1,              // two of index 1
        0, 3, 2, 3, 2, 0,  // three literal indices, padded to a word
        0, 0,              // end of line
        0, 2, 2, 0,        // move two right
        1, 3,              // one of index 3
        0, 2, 1, 1,        // move one right and one up
        1, 4,              // one of index 4 at the right edge
        0, 1,              // end of bitmap: the rest stays black
    };
    const auto decoded =
        DecodeBmp(EncodeBmp({.width = 5, .height = 3, .compression = kRle8, .colours = kColours, .pixels = stream}));
    ASSERT_TRUE(decoded);
    const uint32_t c1 = kColours[1], c2 = kColours[2], c3 = kColours[3], c4 = kColours[4];
    EXPECT_EQ(Pixels(decoded->pixels), (std::vector<uint32_t>{
                                           0, 0, 0, 0, c4,      // top row
                                           0, 0, c3, 0, 0,      //
                                           c1, c1, c2, c3, c2,  // bottom row
                                       }));
}

// The high nibble comes first in runs and in literals. A run alternates between the two nibbles,
// so 5 of 0x12 ends on a 1, and an odd literal leaves the low nibble of its last byte unused: the
// 0 of 0x20 is no pixel.
TEST_P(BmpRle, Rle4AlternatingRunsAndOddLiterals) {
    // 5 x 2, bottom row first.
    const std::vector<uint8_t> stream = {
        5, 0x12,                       // 1 2 1 2 1
        0, 0,                          // end of line
        0, 5,    0x34, 0x05, 0x20, 0,  // literal 3 4 0 5 2: three bytes, padded to four
        0, 1,                          // end of bitmap
    };
    const auto decoded = DecodeBmp(EncodeBmp(
        {.width = 5, .height = 2, .bitCount = 4, .compression = kRle4, .colours = kColours, .pixels = stream}));
    ASSERT_TRUE(decoded);
    const std::vector<uint32_t>& c = kColours;
    EXPECT_EQ(Pixels(decoded->pixels),
              (std::vector<uint32_t>{c[3], c[4], c[0], c[5], c[2], c[1], c[2], c[1], c[2], c[1]}));
}

TEST_P(BmpRle, StreamsAreCutAtThePicturesEdgesAndShowWhatTheyHold) {
    struct Case {
        const char* what;
        int bitCount;
        std::vector<uint8_t> stream;
        std::vector<uint32_t> pixels;  // top row first
    };
    // A 4 x 2 picture with two colours.
    constexpr uint32_t a = 0x111111, b = 0x222222, k = 0;
    // Nothing wraps to the next row. In "the rest of the row after a run past it", five of index 0
    // fill the 4 columns and lose one, and the two of index 1 that follow are dropped whole. Only
    // the end of line brings the column back to 0, so the next single index 1 lands at the top
    // left. Codes that are cut short show the pixels they hold.
    const Case cases[] = {
        {"whole picture", 8, {4, 1, 0, 0, 4, 0, 0, 0, 0, 1}, {a, a, a, a, b, b, b, b}},
        {"run past the row", 8, {5, 0, 0, 1}, {k, k, k, k, a, a, a, a}},
        {"the rest of the row after a run past it", 8, {5, 0, 2, 1, 0, 0, 1, 1, 0, 1}, {b, k, k, k, a, a, a, a}},
        {"run after a move to the row's end", 8, {0, 2, 4, 0, 1, 0, 0, 1}, {k, k, k, k, k, k, k, k}},
        {"literal past the row", 8, {0, 5, 0, 0, 1, 0, 1, 0, 0, 1}, {k, k, k, k, a, a, b, a}},
        {"move past the right", 8, {0, 2, 5, 0, 1, 1, 0, 1}, {k, k, k, k, k, k, k, k}},
        {"a move up keeps the column", 8, {1, 0, 0, 2, 1, 1, 1, 1, 0, 1}, {k, k, b, k, a, k, k, k}},
        {"move past the top", 8, {1, 0, 0, 2, 0, 3, 1, 1, 0, 1}, {k, k, k, k, a, k, k, k}},
        {"move onto the row above the top", 8, {1, 0, 0, 2, 0, 2, 0, 1}, {k, k, k, k, a, k, k, k}},
        {"run above the top", 8, {0, 0, 0, 0, 1, 0, 0, 1}, {k, k, k, k, k, k, k, k}},
        {"end of line above the top", 8, {1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1}, {b, k, k, k, b, k, k, k}},
        {"no end of bitmap", 8, {4, 1}, {k, k, k, k, b, b, b, b}},
        {"a stray last byte", 8, {4, 1, 0}, {k, k, k, k, b, b, b, b}},
        {"literal cut short", 8, {0, 3, 0, 1}, {k, k, k, k, a, b, k, k}},
        {"move cut short", 8, {2, 1, 0, 2, 1}, {k, k, k, k, b, b, k, k}},
        {"index past the table in a run", 8, {2, 2, 2, 1, 0, 1}, {k, k, k, k, k, k, b, b}},
        {"index past the table in a literal", 8, {0, 3, 0, 1, 2, 0, 0, 1}, {k, k, k, k, a, b, k, k}},
        {"RLE4 run of one ignores the second index", 4, {1, 0x1F, 0, 1}, {k, k, k, k, b, k, k, k}},
        {"RLE4 run of three uses it, past the table", 4, {3, 0x1F, 0, 1}, {k, k, k, k, b, k, b, k}},
        {"RLE4 literal past the row", 4, {0, 5, 0x01, 0x10, 0x10, 0, 0, 1}, {k, k, k, k, a, b, b, a}},
        {"RLE4 odd literal ignores the last nibble", 4, {0, 3, 0x10, 0x1F, 0, 1}, {k, k, k, k, b, a, b, k}},
        {"RLE4 literal cut short", 4, {0, 5, 0x10}, {k, k, k, k, b, a, k, k}},
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeBmp(EncodeBmp({.width = 4,
                                                  .height = 2,
                                                  .bitCount = c.bitCount,
                                                  .compression = c.bitCount == 8 ? kRle8 : kRle4,
                                                  .colours = {0x111111, 0x222222},
                                                  .pixels = c.stream}));
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(Pixels(decoded->pixels), c.pixels) << c.what;
    }
    // Uncompressed files may have a negative height, but with RLE it is refused, here on a stream
    // that is nothing but an end of bitmap.
    const char* refusal = nullptr;
    EXPECT_FALSE(DecodeBmp(
        EncodeBmp({.width = 4, .height = -2, .compression = kRle8, .colours = {0}, .pixels = {0, 1}}), &refusal))
        << "top-down RLE";
    EXPECT_STREQ(refusal, "top-down RLE");
}

// The stream read one code at a time, one pixel at a time: what a long
// stream, which the decoder writes in blocks, must give.
std::vector<uint32_t> PlainRle(int bits, int width, int height, const std::vector<uint32_t>& table,
                               const std::vector<uint8_t>& stream) {
    // Starts out black, so pixels that moves, early line ends or the end of the stream leave out
    // need no further step.
    std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    int x = 0;
    int y = 0;  // from the bottom
    // Writes one pixel and steps right. At the row's end x stays at width, so further pixels of a
    // run or literal are dropped until an end of line or a move sets x again. An index past the
    // table writes black and still advances the column.
    auto put = [&](unsigned index) {
        if (x < width)
            out[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x++)] =
                index < table.size() ? table[index] : 0;
    };
    // The i-th index of packed data. At 4 bits, i = 0 takes the high half of the first byte and i
    // = 1 the low half; at 8 bits it is simply byte i.
    auto nibble = [&](const uint8_t* at, unsigned i) {
        return bits == 8 ? at[i] : (at[i / 2] >> (i % 2 ? 0 : 4)) & 15u;
    };
    size_t p = 0;
    // The branches below advance p only over bytes they have checked for, so p never passes the
    // end and the unsigned subtraction cannot wrap. A single byte left over is no code and is
    // ignored. A row at or above the height ends the loop, because put has no check on y.
    while (stream.size() - p >= 2 && y < height) {
        const unsigned count = stream[p], code = stream[p + 1];
        p += 2;
        if (count > 0) {
            const uint8_t pair[2] = {static_cast<uint8_t>(code), static_cast<uint8_t>(code)};
            // For RLE4, i % 2 switches between the halves of the code byte: a run of three with
            // 0x1F gives 1, 15, 1.
            for (unsigned i = 0; i < count; ++i) put(bits == 8 ? code : nibble(pair, i % 2));
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (stream.size() - p < 2) break;
            // Taken before the row changes, because a move up keeps the column: from column 1, one
            // right and one up leads to column 2 of the next row.
            const int column = x + stream[p];
            if (stream[p + 1] > 0) {
                y += stream[p + 1];
                x = 0;
            }
            // Held to the width, where put writes nothing. On a row 4 wide, a move of 5 from
            // column 0 stops at 4, and the rest of the row is dropped.
            x = std::min(column, width);
            p += 2;
        } else {
            // Bytes the indices take, rounded up: five RLE4 indices need (20 + 7) / 8 = 3. The
            // stream then carries one more byte to make the count even, which `bytes & 1` adds
            // below.
            const size_t bytes = (code * static_cast<unsigned>(bits) + 7) / 8;
            const size_t held = std::min(bytes, stream.size() - p);
            // Two limits are at work. The bytes at hand bound a literal that is cut short: one
            // byte left of an RLE4 literal of five still gives two pixels. The count drops the
            // spare nibble of an odd RLE4 literal.
            for (unsigned i = 0; i < held * 8 / static_cast<unsigned>(bits) && i < code; ++i)
                put(nibble(&stream[p], i));
            // Comes after the pixels are written, so a cut literal shows what it holds before the
            // stream ends.
            if (stream.size() - p < bytes + (bytes & 1)) break;
            p += bytes + (bytes & 1);
        }
    }
    return out;
}

// Builds streams from random codes and compares the decoder's picture with PlainRle's, for both
// RLE kinds, seven widths and four endings. When one fails, the message names the combination.
TEST_P(BmpRle, LongStreamsGiveWhatTheyCodeOneByOne) {
    // Random runs and literals, short and long, some past the row, with ends
    // of line and moves, on rows narrower and wider than a block of pixels;
    // the stream ends in every way a stream can.
    uint32_t seed = 2024;
    // A small generator with a fixed start, so each run and each vector path sees the same streams
    // and a failure can be repeated. The arithmetic wraps at 32 bits by design, and the low 8 bits
    // are dropped because they vary least in such a generator. The result lies from 0 to below -
    // 1.
    auto next = [&seed](unsigned below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    const int widths[] = {1, 3, 8, 13, 64, 71, 300};
    const char* endings[] = {"end of bitmap", "no end of bitmap", "literal cut short", "move cut short"};
    for (int bits : {8, 4}) {
        std::vector<uint32_t> table;  // indices past it are black
        // With 200 of 256 or 12 of 16 possible entries, random indices also fall past the table.
        // The low byte of an entry is i + 1, which the XOR leaves alone, so the colours all differ
        // and none is black: entry 0 is 0x010101 and entry 1 is 0x02A202.
        for (unsigned i = 0; i < (bits == 8 ? 200u : 12u); ++i) table.push_back(0x010101 * (i + 1) ^ 0x00A000 * i);
        for (int width : widths) {
            for (int ending = 0; ending < 4; ++ending) {
                const int height = 200;  // some streams pass the top
                std::vector<uint8_t> stream;
                while (stream.size() < 10000) {  // longer than the decoder's window on the stream
                    // Out of 40, 18 values make a run, 18 a literal, 2 an end of line and 2 a
                    // move, so rows are mostly filled and often run past their right edge.
                    const unsigned kind = next(40);
                    const bool longer = next(8) == 0;
                    if (kind < 18) {  // a run
                        // Lengths from 1 to 12, or up to 255 for the long ones. A count of 0 would
                        // turn the pair into an escape code.
                        stream.push_back(static_cast<uint8_t>(1 + next(longer ? 255 : 12)));
                        stream.push_back(static_cast<uint8_t>(next(256)));
                    } else if (kind < 36) {  // a literal, padded to a word
                        // At least 3, because after a zero byte 0, 1 and 2 mean end of line, end
                        // of bitmap and move. The largest is 3 + 252 = 255, which still fits the
                        // count byte.
                        const unsigned n = 3 + next(longer ? 253 : 30);
                        stream.push_back(0);
                        stream.push_back(static_cast<uint8_t>(n));
                        const size_t bytes = (n * static_cast<unsigned>(bits) + 7) / 8;
                        // The padding byte is random like the rest, so a decoder that reads it as
                        // an index or a code gives a different picture.
                        for (size_t i = 0; i < bytes + (bytes & 1); ++i)
                            stream.push_back(static_cast<uint8_t>(next(256)));
                    } else if (kind < 38) {  // end of line
                        stream.insert(stream.end(), {0, 0});
                    } else {  // a move
                        stream.insert(stream.end(),
                                      {0, 2, static_cast<uint8_t>(next(40)), static_cast<uint8_t>(next(2))});
                    }
                }
                if (ending == 0) stream.insert(stream.end(), {0, 1});
                // Announces 200 indices and holds 3 bytes of them: three pixels for RLE8, six for
                // RLE4. The ending after it lacks the second byte of a move. With ending 1 nothing
                // is added, and the stream simply stops.
                if (ending == 2) stream.insert(stream.end(), {0, 200, 1, 2, 3});
                if (ending == 3) stream.insert(stream.end(), {0, 2, 1});
                const std::string what =
                    "RLE" + std::to_string(bits) + ", " + std::to_string(width) + " wide, " + endings[ending];
                const auto decoded = DecodeBmp(EncodeBmp({.width = width,
                                                          .height = height,
                                                          .bitCount = bits,
                                                          .compression = bits == 8 ? kRle8 : kRle4,
                                                          .colours = table,
                                                          .pixels = stream}));
                ASSERT_TRUE(decoded) << what;
                EXPECT_EQ(Pixels(decoded->pixels), PlainRle(bits, width, height, table, stream)) << what;
            }
        }
    }
}

// --- Direct colour --------------------------------------------------------------

class BmpDirectColour : public petal_test::EveryVectorPath {};

// A channel value v under a mask whose largest value is m must come out as 255 * v / m rounded to
// the nearest. In the 10-10-10 case blue 3 is 3 * 255 / 1023 = 0.75 and becomes 1, where cutting
// off would give 0, and green 512 is 127.6 and becomes 0x80.
TEST_P(BmpDirectColour, ChannelsAreWidenedWithRounding) {
    struct Case {
        const char* what;
        int bitCount;
        uint32_t compression;
        std::vector<uint32_t> masks;
        uint32_t pixel;
        uint32_t expected;
    };
    const Case cases[] = {
        {"5-5-5 white", 16, 0, {}, 0x7FFF, 0xFFFFFF},
        {"5-5-5 ones", 16, 0, {}, 0x0421, 0x080808},  // 255 / 31 = 8.2
        {"5-5-5 top bit unused", 16, 0, {}, 0x8000, 0x000000},
        {"5-6-5 one green step", 16, kBitFields, {0xF800, 0x07E0, 0x001F}, 0x0020, 0x000400},  // 255 / 63 = 4.05
        {"5-6-5 green 3", 16, kBitFields, {0xF800, 0x07E0, 0x001F}, 0x0060, 0x000C00},         // 12.14
        {"1-10-5", 16, kBitFields, {0x8000, 0x7FE0, 0x001F}, 0xC000 | 3, 0xFF8019},  // 512 -> 127.6, 3 -> 24.7
        {"empty mask", 16, kBitFields, {0xFF00, 0x00FF, 0}, 0x1234, 0x123400},
        {"8-8-8, top byte unused", 32, 0, {}, 0xAB123456, 0x123456},
        {"8-8-8 in the high bytes", 32, kBitFields, {0xFF000000, 0xFF0000, 0xFF00}, 0x11223344, 0x112233},
        {"10-10-10", 32, kBitFields, {0x3FF00000, 0xFFC00, 0x3FF}, 0x3FF00000 | 512 << 10 | 3, 0xFF8001},
        {"a 32-bit channel", 32, kBitFields, {0xFFFFFFFF, 0, 0}, 0x00FFFFFF, 0x010000},  // 0.996
        {"alpha mask ignored", 32, kAlphaBitFields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x80123456, 0x123456},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> row;
        (c.bitCount == 16 ? Put16<std::vector<uint8_t>> : Put32<std::vector<uint8_t>>)(row, c.pixel);
        // Rows take a multiple of 4 bytes: a 16-bit pixel gets two zero bytes of padding, while a
        // 32-bit pixel already fills the row.
        row.resize(4);
        const auto decoded = DecodeBmp(
            EncodeBmp({.bitCount = c.bitCount, .compression = c.compression, .masks = c.masks, .pixels = row}));
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(decoded->pixels.pixel(0, 0), c.expected) << c.what;
        // Files without indices report an empty palette, which is how a caller can tell them from
        // indexed ones.
        EXPECT_TRUE(decoded->palette.empty());
    }
}

TEST_P(BmpDirectColour, BadMasksAreRejected) {
    struct Case {
        const char* what;
        int bitCount;
        std::vector<uint32_t> masks;
    };
    // A mask has to be one unbroken group of bits within the pixel: 0xF0F0 has a gap, and 0x1F0000
    // lies above bit 15. An empty mask is no error, as the widening cases show. The last case
    // gives one mask where the others give three.
    const Case cases[] = {
        {"split mask", 16, {0xF0F0, 0x0F00, 0x000F}},
        {"mask past 16 bits", 16, {0x1F0000, 0x07E0, 0x001F}},
        {"masks with 24 bpp", 24, {0xFF0000, 0xFF00, 0xFF}},
        {"masks cut off by the end of the file", 32, {0xFF0000}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeBmp(
            EncodeBmp({.bitCount = c.bitCount, .compression = kBitFields, .masks = c.masks, .pixels = {0, 0, 0, 0}})))
            << c.what;
    }
}

// A TEST_P suite runs nothing until it is instantiated, so each fixture of this file needs its
// line here or an instantiation of its own.
PETAL_EVERY_VECTOR_PATH(BmpPalette);
PETAL_EVERY_VECTOR_PATH(BmpOddFiles);
// Instantiated by hand because its parameter is a file and a path, not a path alone. The number
// beside a name must be the file's true bit count, since the expected pixels are worked out from
// it, and 0 selects the looser RLE rule.
INSTANTIATE_TEST_SUITE_P(BmpSuite, BmpTruncated,
                         OnEveryPath(std::vector<Truncated>{{"pal1.bmp", 1},
                                                            {"pal4rle.bmp", 0},
                                                            {"pal8rle.bmp", 0},
                                                            {"rgb16-565.bmp", 16},
                                                            {"pal8os2.bmp", 8},
                                                            {"rgb24.bmp", 24}}),
                         TestName<Truncated>);
PETAL_EVERY_VECTOR_PATH(BmpHeader);
PETAL_EVERY_VECTOR_PATH(BmpIndexed);
PETAL_EVERY_VECTOR_PATH(BmpRle);
PETAL_EVERY_VECTOR_PATH(BmpDirectColour);

}  // namespace
}  // namespace layer
