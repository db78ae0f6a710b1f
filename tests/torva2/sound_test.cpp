// Sound: harmless without a device; with one (SDL's dummy audio driver) the
// file plays looped at the volume of its handle, and stops.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#include "tests/torva2/bmp_files.h"
#include "tests/torva2/engine_fixture.h"

namespace torva2_test {
namespace {

// A tenth of a second of 8-bit mono silence-ish tone at 8 kHz.
std::string MakeWav() {
    std::string samples;
    for (int i = 0; i < 800; ++i) samples += static_cast<char>(i % 16 < 8 ? 96 : 160);
    std::string s = "RIFF";
    Put32(s, static_cast<uint32_t>(36 + samples.size()));
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);  // PCM
    Put16(s, 1);  // mono
    Put32(s, 8000);
    Put32(s, 8000);
    Put16(s, 1);
    Put16(s, 8);
    s += "data";
    Put32(s, static_cast<uint32_t>(samples.size()));
    return s + samples;
}

TEST_F(EngineTest, WithoutAnAudioDeviceEverySoundCallIsHarmless) {
    ScratchDrive drive;
    std::string wav = drive.write("TUNE.WAV", MakeWav());
    EXPECT_EQ(EngineSoundAvailable(), 0);
    EXPECT_NE(EngineVolumeAvailable(), 0);
    WORD handle = 77;
    EngineSoundOpen(&handle, 3, 1);
    EXPECT_EQ(handle, 0);
    EngineSoundPlay(handle, wav.c_str(), 1);
    EngineSoundPlay(5, nullptr, 1);
    EngineSoundStopAll();
    EngineSoundClose(handle);
    EngineSoundClose(5);
    EngineSoundOpen(nullptr, 3, 1);
}

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        layer::torva2::EnableAudio(true);
        if (!EngineSoundAvailable()) GTEST_SKIP() << "SDL's dummy audio driver cannot be opened here";
    }
    void TearDown() override {
        layer::torva2::EnableAudio(false);
        unsetenv("SDL_AUDIODRIVER");
        EngineTest::TearDown();
    }
    ScratchDrive drive_;
};

// Starting the audio system is most of the saver's start-up: a list without
// music must never pay for it.
TEST_F(EngineTest, TheDeviceIsFirstTriedWhenSomethingPlays) {
    ScratchDrive drive;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    layer::torva2::EnableAudio(true);
    WORD handle = 0;
    EngineSoundOpen(&handle, 3, 1);
    EXPECT_NE(handle, 0);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
    EngineSoundPlay(handle, drive.write("TUNE.WAV", MakeWav()).c_str(), 1);
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
        EXPECT_TRUE(Mix_PlayingMusic());
    }
    EngineSoundStopAll();
    EngineSoundClose(handle);
    layer::torva2::EnableAudio(false);
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, PlaysLoopedAtTheHandlesVolumeAndStops) {
    std::string wav = drive_.write("TUNE.WAV", MakeWav());
    struct Case {
        WORD volume;
        int mixerVolume;
    };
    const Case cases[] = {{0, 0}, {1, MIX_MAX_VOLUME / 5}, {3, MIX_MAX_VOLUME * 3 / 5}, {5, MIX_MAX_VOLUME},
                          {9, MIX_MAX_VOLUME}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        WORD handle = 0;
        EngineSoundOpen(&handle, c.volume, 1);
        ASSERT_NE(handle, 0);
        EngineSoundPlay(handle, wav.c_str(), 1);
        EXPECT_TRUE(Mix_PlayingMusic());
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixerVolume);
        EngineSoundStopAll();
        EXPECT_FALSE(Mix_PlayingMusic());
        EngineSoundClose(handle);
    }
}

TEST_F(AudioTest, FileThatCannotBePlayedPlaysNothing) {
    std::string broken = drive_.write("BROKEN.WAV", "RIFF\x10\0\0\0WAVEjunk");
    WORD handle = 0;
    EngineSoundOpen(&handle, 5, 1);
    ASSERT_NE(handle, 0);
    for (const char* path : {broken.c_str(), "T:\\MISSING.WAV", "Q:\\NODRIVE.WAV"}) {
        SCOPED_TRACE(path);
        EngineSoundPlay(handle, path, 1);
        EXPECT_FALSE(Mix_PlayingMusic());
    }
    EngineSoundPlay(handle + 1, drive_.write("TUNE.WAV", MakeWav()).c_str(), 1);  // a handle never opened
    EXPECT_FALSE(Mix_PlayingMusic());
    EngineSoundClose(handle);
    EngineSoundClose(0);
}

TEST_F(AudioTest, ClosingThePlayingHandleStopsTheMusic) {
    std::string wav = drive_.write("TUNE.WAV", MakeWav());
    WORD first = 0, second = 0;
    EngineSoundOpen(&first, 2, 1);
    EngineSoundOpen(&second, 4, 1);
    ASSERT_NE(first, second);
    EngineSoundPlay(first, wav.c_str(), 1);
    EngineSoundClose(second);
    EXPECT_TRUE(Mix_PlayingMusic());
    EngineSoundClose(first);
    EXPECT_FALSE(Mix_PlayingMusic());
}

}  // namespace
}  // namespace torva2_test
