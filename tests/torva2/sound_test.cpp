// Sound: every call harmless without a device; with one, the file plays
// looped at the volume of its handle, and stops. What the engine asks of the
// host is read off the headless host's record.
#include <gmock/gmock.h>

#include "tests/torva2/bmp_files.h"
#include "tests/torva2/engine_fixture.h"

namespace torva2_test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// Runs the engine's sound calls against a headless host and compares the lines that host records,
// in order. The mark is an index into that record: mark moves it to the end, and record returns
// the lines added after it, so a test sets it just before the calls it wants to examine. At 0 it
// covers the whole record. The scratch drive supplies the sound files, named by a drive path for
// the engine and by a host path in the record.
class SoundTest : public EngineTest {
protected:
    // What the host recorded since the last mark.
    std::vector<std::string> record() const {
        return std::vector(host().soundRecord().begin() + static_cast<long>(mark_), host().soundRecord().end());
    }
    void mark() { mark_ = host().soundRecord().size(); }
    size_t mark_ = 0;
    ScratchDrive drive_;
};

TEST_F(SoundTest, WithoutAnAudioDeviceEverySoundCallIsHarmless) {
    host().setSound(false);
    std::string wav = drive_.write("TUNE.WAV", "RIFF");
    EXPECT_EQ(EngineSoundAvailable(), 0);
    EXPECT_NE(EngineVolumeAvailable(), 0);
    // A value other than 0 beforehand shows that the failed open writes 0 to the handle.
    WORD handle = 77;
    EngineSoundOpen(&handle, 3, 1);
    EXPECT_EQ(handle, 0);
    EngineSoundPlay(handle, wav.c_str(), 1);
    EngineSoundPlay(5, nullptr, 1);
    EngineSoundStopAll();
    EngineSoundClose(handle);
    EngineSoundClose(5);
    EngineSoundOpen(nullptr, 3, 1);
    // Of the seven calls made without a device, only the stop reaches the host.
    EXPECT_THAT(record(), ElementsAre("0 sound stop"));
}

TEST_F(SoundTest, AvailableAsksTheHostEachTime) {
    EXPECT_EQ(EngineSoundAvailable(), 1);
    // The answer has to follow the host both ways, so it cannot be kept from the first call.
    host().setSound(false);
    EXPECT_EQ(EngineSoundAvailable(), 0);
    host().setSound(true);
    EXPECT_EQ(EngineSoundAvailable(), 1);
    WORD handle = 0;
    EngineSoundOpen(&handle, 3, 1);
    EXPECT_NE(handle, 0);
    EngineSoundClose(handle);
}

// Starting the audio system is most of the saver's start-up: a list without
// music must never pay for it.
TEST_F(SoundTest, TheDeviceIsFirstTriedWhenSomethingPlays) {
    WORD handle = 0;
    EngineSoundOpen(&handle, 3, 1);
    EXPECT_NE(handle, 0);
    // Opening a handle gives a usable number but leaves the host untouched; the file is opened by
    // the play call.
    EXPECT_THAT(record(), IsEmpty());
    EngineSoundPlay(handle, drive_.write("TUNE.WAV", "RIFF").c_str(), 1);
    EXPECT_THAT(record(), ElementsAre(EndsWith("sound open 1 " + drive_.host("TUNE.WAV")), "0 sound volume 60",
                                      "0 sound play 1"));
    EngineSoundStopAll();
    EngineSoundClose(handle);
}

TEST_F(SoundTest, PlaysLoopedAtTheHandlesVolumeAndStops) {
    std::string wav = drive_.write("TUNE.WAV", "RIFF");
    struct Case {
        WORD volume;
        const char* hostVolume;
    };
    // Each volume step is worth 20 on the host's scale, up to 100: 3 gives 60, and 9 gives the
    // same 100 as 5.
    const Case cases[] = {{0, "0"}, {1, "20"}, {3, "60"}, {5, "100"}, {9, "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        // Each case looks at its own lines only, which is why exactly five are expected: open,
        // volume, play, stop, close.
        mark();
        WORD handle = 0;
        EngineSoundOpen(&handle, c.volume, 1);
        ASSERT_NE(handle, 0);
        EngineSoundPlay(handle, wav.c_str(), 1);
        EngineSoundStopAll();
        EngineSoundClose(handle);
        std::vector<std::string> events = record();
        ASSERT_EQ(events.size(), 5u);
        EXPECT_THAT(events[0], EndsWith(" " + drive_.host("TUNE.WAV")));
        // The host's number for the music is taken from the open line and must return in the play
        // and close lines. One character is read, so this holds for numbers up to 9.
        std::string music = events[0].substr(std::string("0 sound open ").size(), 1);
        EXPECT_THAT(std::vector(events.begin() + 1, events.end()),
                    ElementsAre(std::string("0 sound volume ") + c.hostVolume, "0 sound play " + music, "0 sound stop",
                                "0 sound close " + music));
    }
}

TEST_F(SoundTest, FileThatCannotBePlayedPlaysNothing) {
    WORD handle = 0;
    EngineSoundOpen(&handle, 5, 1);
    ASSERT_NE(handle, 0);
    // One path names an absent file on the scratch drive, the other a drive that does not exist.
    for (const char* path : {"T:\\MISSING.WAV", "Q:\\NODRIVE.WAV"}) {
        SCOPED_TRACE(path);
        mark();
        EngineSoundPlay(handle, path, 1);
        // Other lines, such as an attempt to open, are allowed; only a play is not.
        for (const std::string& line : record()) EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("play")));
    }
    mark();
    EngineSoundPlay(handle + 1, drive_.write("TUNE.WAV", "RIFF").c_str(), 1);  // a handle never opened
    EXPECT_THAT(record(), IsEmpty());
    EngineSoundClose(handle);
    EngineSoundClose(0);
}

TEST_F(SoundTest, ClosingThePlayingHandleStopsTheMusic) {
    std::string wav = drive_.write("TUNE.WAV", "RIFF");
    WORD first = 0, second = 0;
    EngineSoundOpen(&first, 2, 1);
    EngineSoundOpen(&second, 4, 1);
    ASSERT_NE(first, second);
    EngineSoundPlay(first, wav.c_str(), 1);
    mark();
    // The second handle is open but plays nothing, so closing it must not disturb the music of the
    // first.
    EngineSoundClose(second);
    EXPECT_THAT(record(), IsEmpty());
    EngineSoundClose(first);
    // Closing the playing handle closes the music directly, with no separate stop line.
    EXPECT_THAT(record(), ElementsAre("0 sound close 1"));
}

}  // namespace
}  // namespace torva2_test
