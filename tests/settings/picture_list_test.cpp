// The picture list: parsing an entry, reading the list with its bounds,
// writing it over old keys, over-long paths, and the block's life.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/settings/settings_fixture.h"

namespace settings_test {
namespace {

// Checks the picture list from a single entry's text up to the global block that holds the parsed
// list. The fixture puts a known section into CONTROL.INI, ReadPictureList or ReadSettings turns
// its numbered keys into a block of entries, and WritePictureList turns entries back into keys
// that are compared as file text. A block read this way belongs to the caller until
// FreePictureList, which the fixture also calls at teardown for the one in SaverSettings. The
// block counts taken by the fixture before each test are the baseline for the ownership checks.
std::string EntryKey(int n) { return "組み合わせ" + std::to_string(n); }
std::string EntryLine(int n, const std::string& value) { return EntryKey(n) + "=" + value + "\r\n"; }

// The effect name is the text between the first comma and the next one, so "スクロール,ブラインドワイプ" gives
// the scroll effect and ",,スクロール" gives none. A blank before or after the name, or a shortened
// name, matches nothing. Path and effect are judged apart: a path of 127 bytes is kept, one of 128
// becomes empty, and its effect is still read.
TEST(ParsePictureEntry, SplitsAtTheFirstCommaAndMatchesTheExactName) {
    struct Case {
        std::string value;
        std::string path;
        EffectId effect;
    };
    const Case cases[] = {
        {"C:\\A.BMP,ブラインドワイプ", "C:\\A.BMP", kEffectBlindWipe},
        {"C:\\A.BMP,ウィンクワイプ", "C:\\A.BMP", kEffectWinkWipe},
        {"C:\\A.BMP,階段状ワイプ", "C:\\A.BMP", kEffectStaircaseWipe},
        {"C:\\A.BMP,スクロール", "C:\\A.BMP", kEffectScroll},
        {"C:\\A.BMP,スタンダード", "C:\\A.BMP", kEffectStandard},
        {"C:\\A.BMP", "C:\\A.BMP", kEffectNone},
        {"C:\\A.BMP,スクロール,ブラインドワイプ", "C:\\A.BMP", kEffectScroll},
        {"C:\\A.BMP,,スクロール", "C:\\A.BMP", kEffectNone},
        {"C:\\A.BMP,スクロール ", "C:\\A.BMP", kEffectNone},
        {"C:\\A.BMP, スクロール", "C:\\A.BMP", kEffectNone},
        {"C:\\A.BMP,スクロ", "C:\\A.BMP", kEffectNone},
        {"C:\\A.BMP,", "C:\\A.BMP", kEffectNone},
        {",スタンダード", "", kEffectStandard},
        {"C:\\表\\能.BMP,スタンダード", "C:\\表\\能.BMP", kEffectStandard},  // trail bytes 0x5C
        {"C:\\" + std::string(124, 'A') + ",スクロール", "C:\\" + std::string(124, 'A'), kEffectScroll},
        {"C:\\" + std::string(125, 'A') + ",スクロール", "", kEffectScroll},  // never cut
        {"C:\\" + std::string(300, 'A'), "", kEffectNone},
    };
    // This test stands outside the fixture, so it starts a layer and names the settings section
    // itself before it parses anything.
    petal_test::HeadlessLayer<> headless(640, 480, layer::Script{}, 0);
    SetSettingsSection(headless.wm().loadModule(PetalResources()), kSection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PictureEntry entry;
        // The entry starts as garbage, so a field that the parser leaves unset shows up as a wrong
        // path or effect instead of passing as zero.
        std::memset(&entry, 0x55, sizeof entry);
        ParsePictureEntry(c.value.c_str(), &entry);
        // The length is bounded by the field, so a path without a terminator fails the comparison
        // and is not read past its end.
        EXPECT_EQ(std::string(entry.path, strnlen(entry.path, sizeof entry.path)), c.path);
        EXPECT_EQ(entry.effect, c.effect);
    }
}

// The returned count is the file's number even when fewer entries are read. With count 3 and keys
// 1 and 3, reading ends at key 2, so key 3 is not picked up and entries 2 to 4 of the block stay
// empty. A value of blanks ends the list just as an absent key does.
TEST_F(SettingsTest, ReadingIsBoundedByTheCountAndStopsAtTheFirstEmptyKey) {
    struct Case {
        const char* name;
        std::string lines;
        WORD count;
        std::vector<std::string> paths;  // the entries read, the rest empty
    };
    // clang-format off
    const Case cases[] = {
        {"no count", EntryLine(1, "C:\\A.BMP,スクロール"), 0, {}},
        {"count 0", "総数=0\r\n" + EntryLine(1, "C:\\A.BMP,スクロール"), 0, {}},
        {"count above the keys", "総数=3\r\n" + EntryLine(1, "C:\\A.BMP,スクロール"), 3, {"C:\\A.BMP"}},
        {"a gap", "総数=3\r\n" + EntryLine(1, "C:\\A.BMP") + EntryLine(3, "C:\\C.BMP"), 3, {"C:\\A.BMP"}},
        {"an empty value", "総数=3\r\n" + EntryLine(1, "C:\\A.BMP") + EntryLine(2, "") + EntryLine(3, "C:\\C.BMP"), 3,
         {"C:\\A.BMP"}},
        {"a value of blanks", "総数=2\r\n" + EntryLine(1, "   ") + EntryLine(2, "C:\\B.BMP"), 2, {}},
        {"count below the keys", "総数=1\r\n" + EntryLine(1, "C:\\A.BMP") + EntryLine(2, "C:\\B.BMP"), 1,
         {"C:\\A.BMP"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        givenSection(c.lines);
        PictureEntry* list = nullptr;
        WORD count = ReadPictureList(&list);
        EXPECT_EQ(count, c.count);
        ASSERT_NE(list, nullptr);
        // The block has one entry more than the count, so a count of 0 still gives a block of one
        // empty entry.
        EXPECT_EQ(GlobalSize(GlobalHandle(list)), (count + 1u) * sizeof(PictureEntry));
        // The loop runs to count inclusive, to check the extra entry at the end as well.
        for (size_t i = 0; i <= count; ++i) {
            std::string expected = i < c.paths.size() ? c.paths[i] : "";
            EXPECT_EQ(list[i].path, expected) << "entry " << i;
            if (expected.empty()) { EXPECT_EQ(list[i].effect, kEffectNone) << "entry " << i; }
        }
        // FreePictureList takes a settings record, so the block is handed to it in a temporary
        // one, and each case frees its own list.
        SaverSettingsRecord record{};
        record.pictures = list;
        FreePictureList(&record);
    }
}

// All 700 keys exist and hold text, so only the limit of 500 can end the reading. The count is
// lowered to 500 along with it, and the block has 501 entries, the last one empty.
TEST_F(SettingsTest, ACountOf700ReadsTheFirst500Entries) {
    std::string lines = "総数=700\r\n";
    for (int n = 1; n <= 700; ++n) lines += EntryLine(n, "C:\\P\\" + std::to_string(n) + ".BMP,スタンダード");
    givenSection(lines);
    ReadSettings();
    ASSERT_EQ(SaverSettings.pictureCount, 500);
    EXPECT_EQ(GlobalSize(GlobalHandle(SaverSettings.pictures)), 501u * sizeof(PictureEntry));
    EXPECT_STREQ(SaverSettings.pictures[0].path, "C:\\P\\1.BMP");
    EXPECT_STREQ(SaverSettings.pictures[499].path, "C:\\P\\500.BMP");
    EXPECT_EQ(SaverSettings.pictures[499].effect, kEffectStandard);
    EXPECT_EQ(SaverSettings.pictures[500].path[0], '\0');
}

// The old entry keys are removed from 1 upwards until one has no value. Over a gap at key 3, keys
// 1 and 2 go while 3, 4 and 5 stay. The count and the auto mode change where they stand, and the
// new entries go to the end of the section. In a new section the order of the writes shows: count,
// entries, auto mode. An entry without an effect keeps its comma, as in "C:\B.BMP,".
TEST_F(SettingsTest, WritingDeletesTheOldKeysUpToTheFirstEmptyOne) {
    const PictureEntry list[] = {{"C:\\A.BMP", kEffectBlindWipe}, {"C:\\B.BMP", kEffectNone}};
    std::string five;
    for (int n = 1; n <= 5; ++n) five += EntryLine(n, "C:\\" + std::to_string(n) + ".BMP,スタンダード");
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"over five keys", "総数=5\r\n" + five + "おまかせモード=0\r\n",
         "総数=2\r\nおまかせモード=1\r\n" + EntryLine(1, "C:\\A.BMP,ブラインドワイプ") + EntryLine(2, "C:\\B.BMP,")},
        {"over a gap",
         "総数=5\r\n" + EntryLine(1, "C:\\1.BMP") + EntryLine(2, "C:\\2.BMP") + EntryLine(3, "") +
             EntryLine(4, "C:\\4.BMP") + EntryLine(5, "C:\\5.BMP") + "おまかせモード=0\r\n",
         "総数=2\r\n" + EntryLine(3, "") + EntryLine(4, "C:\\4.BMP") + EntryLine(5, "C:\\5.BMP") +
             "おまかせモード=1\r\n" + EntryLine(1, "C:\\A.BMP,ブラインドワイプ") + EntryLine(2, "C:\\B.BMP,")},
        {"into a file without the section", "",
         "総数=2\r\n" + EntryLine(1, "C:\\A.BMP,ブラインドワイプ") + EntryLine(2, "C:\\B.BMP,") +
             "おまかせモード=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before.empty()) {
            // With no file at all, the write has to create both the file and its section.
            std::filesystem::remove(iniPath());
        } else {
            givenSection(c.before);
        }
        WritePictureList(2, list, 1);
        EXPECT_EQ(ini(), std::string("[") + kSection + "]\r\n" + c.after);
    }
}

TEST_F(SettingsTest, AWrittenListReadsBackTheSame) {
    // The last entry has no path, but it is written as ",スタンダード". That value is not empty, so
    // reading does not stop there and the count stays 7.
    const PictureEntry list[] = {
        {"C:\\表\\能.BMP", kEffectBlindWipe},
        {"C:\\B.DIB", kEffectWinkWipe},
        {"C:\\C.RLE", kEffectStaircaseWipe},
        {"C:\\D.BMP", kEffectScroll},
        {"C:\\E.BMP", kEffectStandard},
        {"C:\\F.BMP", kEffectNone},
        {"", kEffectStandard},
    };
    WritePictureList(7, list, 1);
    ReadSettings();
    ASSERT_EQ(SaverSettings.pictureCount, 7);
    EXPECT_EQ(SaverSettings.autoMode, 1);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_STREQ(SaverSettings.pictures[i].path, list[i].path) << "entry " << i;
        EXPECT_EQ(SaverSettings.pictures[i].effect, list[i].effect) << "entry " << i;
    }
}

// Over-long stored paths are never cut: the entries never load, and writing
// the list puts their values back.
class OverlongPaths : public SettingsTest {
protected:
    // The first one's first 127 bytes name a real picture, which a cut
    // path would load.
    OverlongPaths() {
        // The base class has started the layer and the members are already initialised when this
        // body runs, so the drive can point at pictures_ and the section can be built from
        // values_.
        layer::dos::SetDrive('P', pictures_.path());
        std::filesystem::copy_file(PETAL_TESTDATA "/bmp/good/pal8.bmp", pictures_ / std::string(124, 'A'));
        givenSection("総数=4\r\n" + EntryLine(1, values_[0]) + EntryLine(2, values_[1]) + EntryLine(3, values_[2]) +
                     EntryLine(4, values_[3]));
    }

    TempDir pictures_;
    // The first and the last value agree in their first 127 bytes and differ only after them, so
    // cutting would give both the same path. The last also carries a third field, which parsing
    // ignores but writing back must keep.
    const std::string values_[4] = {
        "P:\\" + std::string(124, 'A') + "B.BMP,スタンダード",
        "P:\\SHORT.BMP,スクロール",
        "P:\\" + std::string(400, 'C'),  // longer than a stored entry is read
        "P:\\" + std::string(124, 'A') + "BC.BMP,ブラインドワイプ,おまけ",
    };
};

TEST_F(OverlongPaths, NeverLoadAndAreWrittenBackUnchanged) {
    ReadSettings();
    ASSERT_EQ(SaverSettings.pictureCount, 4);
    const PictureEntry* read = SaverSettings.pictures;
    EXPECT_STREQ(read[1].path, "P:\\SHORT.BMP");
    HPALETTE palette = 0;
    // This proves the premise of the loop below: the path of 127 bytes does load, so a failed load
    // there cannot be blamed on an absent file.
    HBITMAP cut = EngineLoadPicture(0, ("P:\\" + std::string(124, 'A')).c_str(), &palette);
    EXPECT_NE(cut, 0) << "the cut path should name a real picture";
    DeleteObject(cut);
    DeleteObject(palette);
    for (int i : {0, 2, 3}) {
        SCOPED_TRACE(i);
        std::string path(read[i].path, strnlen(read[i].path, sizeof read[i].path));
        // The path field must be terminated within its size, hold some text, and not be the
        // beginning of the stored value.
        ASSERT_LT(path.size(), sizeof read[i].path);
        EXPECT_FALSE(path.empty());
        EXPECT_NE(values_[i].find(path), 0u) << "a cut path";
        EXPECT_EQ(EngineLoadPicture(0, read[i].path, &palette), 0);
        // The variable was last set by the load that succeeded, so a failed load has to clear it.
        EXPECT_EQ(palette, 0);
    }
    // The two entries must stay distinct, or writing could not tell which stored value belongs to
    // which.
    EXPECT_STRNE(read[0].path, read[3].path);
    EXPECT_EQ(read[0].effect, kEffectStandard);
    EXPECT_EQ(read[3].effect, kEffectBlindWipe);

    WritePictureList(4, read, 0);
    // Whole values come back, the third field of entry 4 included, so they are not rebuilt from
    // path and effect.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(Value(EntryKey(n).c_str()), values_[n - 1]) << EntryKey(n);

    // Moved, and given another effect: the stored path goes with the entry.
    std::vector<PictureEntry> edited = {read[3], read[0], read[2]};
    // Only this entry gets a new effect, so its value is rebuilt from the full stored path and the
    // new name, while the unchanged entries return exactly as they were. The entries are copies in
    // another order, so neither index nor address can link them to their stored paths.
    edited[1].effect = kEffectWinkWipe;
    WritePictureList(3, edited.data(), 0);
    EXPECT_EQ(Value(EntryKey(1).c_str()), values_[3]);
    EXPECT_EQ(Value(EntryKey(2).c_str()), "P:\\" + std::string(124, 'A') + "B.BMP,ウィンクワイプ");
    EXPECT_EQ(Value(EntryKey(3).c_str()), values_[2]);
    // Four keys were on file and three are written, so the fourth must be gone.
    EXPECT_EQ(Value(EntryKey(4).c_str()), "(missing)");

    // Read again, the same entries are kept for the next write.
    FreePictureList(&SaverSettings);
    // The earlier pointer into the block ended with the free, so from here on the list is taken
    // from SaverSettings.
    ReadSettings();
    ASSERT_EQ(SaverSettings.pictureCount, 3);
    WritePictureList(3, SaverSettings.pictures, 0);
    EXPECT_EQ(Value(EntryKey(2).c_str()), "P:\\" + std::string(124, 'A') + "B.BMP,ウィンクワイプ");
    EXPECT_EQ(Value(EntryKey(3).c_str()), values_[2]);
}

TEST_F(SettingsTest, FreePictureListReleasesTheBlockOnce) {
    givenSection("総数=2\r\n" + EntryLine(1, "C:\\A.BMP") + EntryLine(2, "C:\\B.BMP"));
    ReadSettings();
    ASSERT_NE(SaverSettings.pictures, nullptr);
    // Reading the settings leaves exactly one more global block alive than before the test, the
    // picture list.
    EXPECT_EQ(Blocks(), blocks_ + 1);
    FreePictureList(&SaverSettings);
    EXPECT_EQ(Blocks(), blocks_);
    // A block made since may take the same address; a second call leaves it.
    HGLOBAL other = GlobalAlloc(GHND, 130);
    FreePictureList(&SaverSettings);
    // One block above the baseline is the new one; had the second call released it, the count
    // would be back at the baseline.
    EXPECT_EQ(Blocks(), blocks_ + 1);
    GlobalFree(other);
}

TEST_F(SettingsTest, WhenTheBlockCannotBeMadeTheListIsEmpty) {
    givenSection("総数=2\r\n" + EntryLine(1, "C:\\A.BMP") + EntryLine(2, "C:\\B.BMP") + "音量=5\r\n");
    // The next global block to be allocated fails, which is the one for the picture list.
    layer::Accounting::instance().failNth(layer::Resource::GlobalBlock, 1);
    ReadSettings();
    // The file says 2, but the count drops to 0 together with the null pointer, so a loop bounded
    // by the count never touches it. An empty list that was read normally has a block instead.
    EXPECT_EQ(SaverSettings.pictureCount, 0);
    EXPECT_EQ(SaverSettings.pictures, nullptr);
    // The failure stays with the list; the volume is still read from the file.
    EXPECT_EQ(SaverSettings.volume, 5);
    EXPECT_EQ(Blocks(), blocks_);
}

}  // namespace
}  // namespace settings_test
