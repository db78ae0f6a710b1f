// The trace: one line per call, "<ms> <Operation> <arguments> -> <result>",
// texts in UTF-8, the same in every run.
#include <functional>
#include <sstream>

#include "platform/kernel/codepage.h"
#include "platform/kernel/kernel.h"
#include "platform/torva2/trace.h"
#include "tests/torva2/bmp_files.h"
#include "tests/torva2/engine_fixture.h"

namespace torva2_test {
namespace {

// Makes engine calls with the trace switched on and compares the text each one writes. The trace
// goes to a string stream under a clock fixed at 1200, so whole lines can be compared. Lines
// returns what has been written and empties the stream, so it has to be called after each step, or
// that step's line would be counted with the next.
class TraceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set after the engine's own setup, so that nothing done there appears in the first lines
        // read.
        layer::torva2::SetTrace(&out_, [] { return uint64_t{1200}; });
    }
    void TearDown() override {
        // The trace holds a pointer to a member of this fixture, so it is taken away before the
        // teardown goes on.
        layer::torva2::SetTrace(nullptr, nullptr);
        EngineTest::TearDown();
    }
    // The lines written since the last call.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Emptying the stream is what makes the next call start from new lines only.
        out_.str("");
        return lines;
    }
    std::ostringstream out_;
};

TEST_F(TraceTest, EachCallIsOneReadableLine) {
    ScratchDrive drive;
    // The engine takes paths in Shift-JIS, so the UTF-8 name is converted first; the trace has to
    // turn it back.
    std::string dir = layer::cp932::FromUtf8(reinterpret_cast<const char*>(u8"写真"));
    std::string path = drive.write("A.BMP", MakeBmp(8, {{0, 1}}, {0x000000, 0xFFFFFF}));
    HWND window = MakeWindow(0, 0, 320, 200);
    std::string w = std::to_string(window);

    HPALETTE palette = 0;
    HBITMAP bitmap = EngineLoadPicture(0, path.c_str(), &palette);
    EXPECT_EQ(Lines(), std::vector<std::string>{"1200 EngineLoadPicture 0 T:\\A.BMP -> " + std::to_string(bitmap) +
                                                " palette " + std::to_string(palette)});
    DeleteObject(bitmap);
    DeleteObject(palette);

    std::string missing = "T:\\" + dir + "\\B.BMP";
    // The palette variable still holds the handle deleted above, and the trace must show 0 instead
    // of that old value.
    EngineLoadPicture(0, missing.c_str(), &palette);
    EXPECT_EQ(Lines(), std::vector<std::string>{reinterpret_cast<const char*>(
                           u8"1200 EngineLoadPicture 0 T:\\写真\\B.BMP -> 0 (cannot read the file) palette 0")});

    // A file the decoder refuses says why beside its 0.
    std::string refused = MakeBmp(8, {{0, 1}}, {0x000000, 0xFFFFFF});
    // Byte 28 is the low byte of the bit count: 14 bytes of file header, then 14 into the info
    // header.
    refused[28] = 3;  // 3 bits a pixel
    std::string c = drive.write("C.BMP", refused);
    EngineLoadPicture(0, c.c_str(), &palette);
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"1200 EngineLoadPicture 0 T:\\C.BMP -> 0 (unknown bit count) palette 0"});

    char text[256];
    EngineLoadString(1001, text);
    EXPECT_EQ(Lines(), std::vector<std::string>{"1200 EngineLoadString 1001 -> CONTROL.INI"});
    EngineLoadString(1004, text);
    std::vector<std::string> message = Lines();
    ASSERT_EQ(message.size(), 1u) << "a message with a line break is still one line";
    // The line break must appear as a backslash and an n, two characters, or the message would be
    // split in two.
    EXPECT_NE(message[0].find("\\n"), std::string::npos);

    struct Call {
        std::function<void()> call;
        std::string line;
    };
    // The 9 is overwritten by the open call, whose line shows the new handle, 1.
    WORD handle = 9;
    // The rows run in this order and depend on it: the notice code is 1022 because an earlier row
    // showed that notice. The window has no slider 151, so both slider calls give 0. The lParam of
    // the scroll is printed as its low word, 4, and then its high word, 0.
    const Call calls[] = {
        {[&] { EngineSoundOpen(&handle, 3, 1); }, "1200 EngineSoundOpen 3 1 -> 1"},
        {[&] { EngineSoundPlay(0, "T:\\A.WAV", 1); }, "1200 EngineSoundPlay 0 T:\\A.WAV 1 -> 0"},
        {[] { EngineSoundStopAll(); }, "1200 EngineSoundStopAll"},
        {[] { EngineSoundClose(0); }, "1200 EngineSoundClose 0"},
        {[] { EngineSoundAvailable(); }, "1200 EngineSoundAvailable -> 1"},
        {[] { EngineVolumeAvailable(); }, "1200 EngineVolumeAvailable -> 1"},
        {[&] { EngineShowNotice(window, 1022); }, "1200 EngineShowNotice " + w + " 1022"},
        {[&] { EngineNoticeTick(window); }, "1200 EngineNoticeTick " + w},
        {[] { EngineNoticeCode(); }, "1200 EngineNoticeCode -> 1022"},
        {[&] { EnginePaletteMessage(window, 0); }, "1200 EnginePaletteMessage " + w + " 0 -> 0"},
        {[&] { EngineSetItemNumber(window, 158, 3); }, "1200 EngineSetItemNumber " + w + " 158 3"},
        {[&] { EngineSetItemText(window, 155, "OFF"); }, "1200 EngineSetItemText " + w + " 155 OFF"},
        {[&] { EngineSliderSetup(window, 151, 0, 7, 3); }, "1200 EngineSliderSetup " + w + " 151 0 7 3 -> 0"},
        {[&] { EngineSliderScroll(window, SB_LINERIGHT, MAKELPARAM(4, 0)); },
         "1200 EngineSliderScroll " + w + " 1 4 0 -> 0"},
        {[] { EngineFree(nullptr); }, "1200 EngineFree 0"},
    };
    for (const Call& c : calls) {
        c.call();
        // Reading the lines after every call also shows that no call writes a second one.
        EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
    }

    void* block = EngineAlloc(10);
    std::vector<std::string> alloc = Lines();
    ASSERT_EQ(alloc.size(), 1u);
    // The trace names a block by its global handle and not by its address. The handle is looked up
    // now because the block must still exist for that.
    std::string handleText = std::to_string(GlobalHandle(block));
    EXPECT_EQ(alloc[0], "1200 EngineAlloc 10 -> " + handleText);
    EngineFree(block);
    EXPECT_EQ(Lines(), std::vector<std::string>{"1200 EngineFree " + handleText});

    EngineInitDialog(window);
    EXPECT_EQ(Lines(), std::vector<std::string>{"1200 EngineInitDialog " + w + " -> 160 140"});
    EngineStartup(window);
    // Only the number of lines is checked for the startup call, not its text.
    ASSERT_EQ(Lines().size(), 1u);
}

}  // namespace
}  // namespace torva2_test
