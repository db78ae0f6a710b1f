// The general settings: the engine strings, the defaults, values kept as
// read, the order of the writes, and a hand-written CONTROL.INI whose
// other keys and sections survive the writes byte for byte.
#include <string>

#include "engine/engine.h"
#include "tests/settings/settings_fixture.h"

namespace settings_test {
namespace {

// Checks how the settings travel between CONTROL.INI and the global SaverSettings record. A test
// writes the file's bytes, ReadSettings fills the record, WriteSettings puts the general keys
// back, and the whole file is then compared as text, so a moved, added or lost key fails as well.
// The picture count, the entries and the auto mode are not written by WriteSettings; they need
// WritePictureList. The engine strings are compared first, as they name the file and the password
// keys.
TEST_F(SettingsTest, EngineStringsNameTheFileAndTheKeys) {
    EXPECT_STREQ(EngineStrings.protectionKey, "PWProtected");
    EXPECT_STREQ(EngineStrings.iniFile, "CONTROL.INI");
    EXPECT_STREQ(EngineStrings.passwordSection, "ScreenSaver");
    EXPECT_STREQ(EngineStrings.passwordKey, "Password");
    EXPECT_STREQ(EngineStrings.helpFile, "PETAL.HLP");
    // The messages, each the engine's text of its number.
    auto engineText = [](WORD id) {
        // The buffer starts empty, so the comparison has a defined text even if nothing is loaded
        // into it.
        char text[256] = "";
        EngineLoadString(id, text);
        return std::string(text);
    };
    EXPECT_EQ(EngineStrings.mismatch, engineText(1004));
    EXPECT_EQ(EngineStrings.messageCaption, engineText(1005));
    EXPECT_EQ(EngineStrings.wrongOld, engineText(1006));
    EXPECT_EQ(EngineStrings.helpFailed, engineText(1008));
    // The fixture sets the section name before it loads the engine strings, and that name is
    // expected back here as the saver's name.
    EXPECT_STREQ(EngineStrings.saverName, kSection);
}

TEST_F(SettingsTest, WithoutTheSectionEverySettingHasItsDefault) {
    // The case without a file has to come first: the test's directory starts empty, and files
    // written by later passes stay there. The last file holds the same key names under the section
    // of another saver, whose values 5, 1 and 2 must not be taken.
    const char* files[] = {
        nullptr,  // no file at all
        "",
        "[ScreenSaver]\r\nPassword=ABC\r\n[Screen Saver.Marquee]\r\n待ち時間=5\r\n音量=1\r\n総数=2\r\n",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file ? file : "(no file)");
        if (file) givenIni(file);
        // Each number starts at 9, which is no default, so a setting that ReadSettings leaves
        // untouched is noticed.
        SaverSettings = {9, 9, 9, nullptr, 9, 9, 9, 9, 9, 9};
        ReadSettings();
        EXPECT_EQ(SaverSettings.intervalIndex, 0);
        EXPECT_EQ(SaverSettings.blackTransition, 1);
        EXPECT_EQ(SaverSettings.passwordProtected, 0);
        EXPECT_EQ(SaverSettings.pictureCount, 0);
        // An empty list is still a real block with one empty entry, not a null pointer.
        ASSERT_NE(SaverSettings.pictures, nullptr);
        EXPECT_EQ(GlobalSize(GlobalHandle(SaverSettings.pictures)), sizeof(PictureEntry));
        EXPECT_EQ(SaverSettings.pictures[0].path[0], '\0');
        EXPECT_EQ(SaverSettings.autoMode, 0);
        EXPECT_EQ(SaverSettings.musicIndex, 1);
        EXPECT_EQ(SaverSettings.volume, 3);
        EXPECT_EQ(SaverSettings.randomOrder, 0);
        EXPECT_EQ(SaverSettings.photoFit, 0);
        char music[144];
        // The default music index is 1, but no tune is listed under that number, so the file name
        // comes back empty.
        GetMusicFile(music);
        EXPECT_STREQ(music, "");
        // The next pass overwrites the record with a null pointer, so the block has to be freed
        // now or it would be lost.
        FreePictureList(&SaverSettings);
        // An absent file reads as empty text, which is why the first case expects "".
        EXPECT_EQ(ini(), file ? file : "") << "reading wrote to the file";
    }
}

// Reading does not clamp: a volume of 12 stays 12 in the record and is 12 again in the file. The
// auto mode and the photo fit survive because WriteSettings does not touch their keys.
TEST_F(SettingsTest, ValuesOutsideTheirRangesAreKeptAndWrittenBackUnchanged) {
    const std::string file = std::string("[") + kSection +
                             "]\r\nPWProtected=3\r\n待ち時間=9\r\n切替色が黒=2\r\nおまかせモード=4\r\n"
                             "ＢＧＭセレクト=40\r\n音量=12\r\nランダム表示=7\r\n写真表示=5\r\n";
    givenIni(file);
    ReadSettings();
    EXPECT_EQ(SaverSettings.passwordProtected, 3);
    EXPECT_EQ(SaverSettings.intervalIndex, 9);
    EXPECT_EQ(SaverSettings.blackTransition, 2);
    EXPECT_EQ(SaverSettings.autoMode, 4);
    EXPECT_EQ(SaverSettings.musicIndex, 40);
    EXPECT_EQ(SaverSettings.volume, 12);
    EXPECT_EQ(SaverSettings.randomOrder, 7);
    EXPECT_EQ(SaverSettings.photoFit, 5);
    WriteSettings();
    EXPECT_EQ(ini(), file);
}

TEST_F(SettingsTest, WriteSettingsWritesItsKeysInOrderAsUnsignedNumbers) {
    // The index 65535 would come out as -1 if it were formatted as a signed 16-bit number. The
    // record also holds an auto mode and a photo fit, yet no key for either appears in the file.
    SaverSettings = {7, 0, 1, nullptr, 0, 1, 65535, 5, 1, 2};
    WriteSettings();
    EXPECT_EQ(ini(), std::string("[") + kSection +
                         "]\r\nPWProtected=1\r\n待ち時間=7\r\n切替色が黒=0\r\nＢＧＭセレクト=65535\r\n音量=5\r\n"
                         "ランダム表示=1\r\n");
}

// Keys that exist are changed where they stand, in the file's own order, which here differs from
// the order of the writes. The comment line, the tunes, the unknown key and the same-named keys in
// the Marquee section must stay as they are.
TEST_F(SettingsTest, HandWrittenControlIniReadsAndOnlyTheOwnedKeysChange) {
    // clang-format off
    const std::string before = std::string(
        "; written by hand\r\n"
        "[current]\r\n"
        "color schemes=Windows の既定\r\n"
        "\r\n"
        "[ScreenSaver]\r\n"
        "Password=K3J9\r\n"
        "\r\n"
        "[Screen Saver.Marquee]\r\n"
        "PWProtected=0\r\n"
        "待ち時間=6\r\n"
        "総数=1\r\n"
        "組み合わせ1=C:\\OTHER.BMP,スクロール\r\n"
        "\r\n"
        "[") + kSection + "]\r\n"
        "; my pictures\r\n"
        "待ち時間=3\r\n"
        "切替色が黒=0\r\n"
        "PWProtected=1\r\n"
        "総数=2\r\n"
        "組み合わせ1=C:\\写真\\桜.BMP,ウィンクワイプ\r\n"
        "組み合わせ2=C:\\写真\\表紙.DIB,スクロール\r\n"
        "おまかせモード=1\r\n"
        "曲数=2\r\n"
        "曲1=STRING1.WAV,ストリングＡ\r\n"
        "曲2=PIANO.WAV,ピアノ\r\n"
        "ＢＧＭセレクト=2\r\n"
        "音量=4\r\n"
        "ランダム表示=1\r\n"
        "未知のキー=そのまま\r\n"
        "\r\n"
        "[Colors]\r\n"
        "Background=0 0 0\r\n";
    // clang-format on
    givenIni(before);

    ReadSettings();
    EXPECT_EQ(SaverSettings.intervalIndex, 3);
    EXPECT_EQ(SaverSettings.blackTransition, 0);
    EXPECT_EQ(SaverSettings.passwordProtected, 1);
    ASSERT_EQ(SaverSettings.pictureCount, 2);
    EXPECT_STREQ(SaverSettings.pictures[0].path, "C:\\写真\\桜.BMP");
    EXPECT_EQ(SaverSettings.pictures[0].effect, kEffectWinkWipe);
    EXPECT_STREQ(SaverSettings.pictures[1].path, "C:\\写真\\表紙.DIB");
    EXPECT_EQ(SaverSettings.pictures[1].effect, kEffectScroll);
    EXPECT_EQ(SaverSettings.autoMode, 1);
    EXPECT_EQ(SaverSettings.musicIndex, 2);
    EXPECT_EQ(SaverSettings.volume, 4);
    EXPECT_EQ(SaverSettings.randomOrder, 1);
    char music[144];
    GetMusicFile(music);
    // Index 2 picks the line "曲2=PIANO.WAV,ピアノ", and only the part before its comma is the file
    // name.
    EXPECT_STREQ(music, "PIANO.WAV");

    // All six values that WriteSettings stores are changed, so a key it failed to write would keep
    // its old number in the file.
    SaverSettings.intervalIndex = 0;
    SaverSettings.blackTransition = 1;
    SaverSettings.passwordProtected = 0;
    SaverSettings.musicIndex = 1;
    SaverSettings.volume = 2;
    SaverSettings.randomOrder = 0;
    WriteSettings();
    const PictureEntry list[] = {
        {"C:\\写真\\表紙.DIB", kEffectStandard},
        {"D:\\NEW.RLE", kEffectNone},
        {"C:\\写真\\桜.BMP", kEffectStaircaseWipe},
    };
    // The count goes from 2 to 3 in its old place. The two old entry keys are removed and the
    // three new ones follow the unknown key, still ahead of the blank line before the next
    // section.
    WritePictureList(3, list, 0);

    // clang-format off
    const std::string after = std::string(
        "; written by hand\r\n"
        "[current]\r\n"
        "color schemes=Windows の既定\r\n"
        "\r\n"
        "[ScreenSaver]\r\n"
        "Password=K3J9\r\n"
        "\r\n"
        "[Screen Saver.Marquee]\r\n"
        "PWProtected=0\r\n"
        "待ち時間=6\r\n"
        "総数=1\r\n"
        "組み合わせ1=C:\\OTHER.BMP,スクロール\r\n"
        "\r\n"
        "[") + kSection + "]\r\n"
        "; my pictures\r\n"
        "待ち時間=0\r\n"
        "切替色が黒=1\r\n"
        "PWProtected=0\r\n"
        "総数=3\r\n"
        "おまかせモード=0\r\n"
        "曲数=2\r\n"
        "曲1=STRING1.WAV,ストリングＡ\r\n"
        "曲2=PIANO.WAV,ピアノ\r\n"
        "ＢＧＭセレクト=1\r\n"
        "音量=2\r\n"
        "ランダム表示=0\r\n"
        "未知のキー=そのまま\r\n"
        "組み合わせ1=C:\\写真\\表紙.DIB,スタンダード\r\n"
        "組み合わせ2=D:\\NEW.RLE,\r\n"
        "組み合わせ3=C:\\写真\\桜.BMP,階段状ワイプ\r\n"
        "\r\n"
        "[Colors]\r\n"
        "Background=0 0 0\r\n";
    // clang-format on
    EXPECT_EQ(ini(), after);
}

}  // namespace
}  // namespace settings_test
