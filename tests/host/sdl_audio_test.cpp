// The desktop host's music on SDL's dummy audio driver: a file plays looped
// at its volume and stops; what cannot be played, a named pipe among them,
// is refused at once. Whether there is sound at all, with no driver named,
// is the system's answer.
#include "platform/host/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/host/host.h"
#include "tests/support/bytes.h"
#include "tests/support/sim.h"
#include "tests/support/watchdog.h"

namespace {

using petal_test::Put16;
using petal_test::Put32;

// A tenth of a second of an 8-bit mono square wave at 8 kHz.
std::string MakeWav() {
    std::string samples;
    // Unsigned 8-bit samples rest at 128, so 96 and 160 swing 32 either way; a period of 16
    // samples at 8 kHz is 500 Hz.
    for (int i = 0; i < 800; ++i) samples += static_cast<char>(i % 16 < 8 ? 96 : 160);
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8-byte header: the 36 header bytes that follow plus 800
    // samples give 836.
    Put32(s, static_cast<uint32_t>(36 + samples.size()));
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);  // PCM
    Put16(s, 1);  // mono
    Put32(s, 8000);
    // Bytes per second equal the sample rate because one mono 8-bit sample is one byte; the block
    // size below is 1 for the same reason.
    Put32(s, 8000);
    Put16(s, 1);
    Put16(s, 8);
    s += "data";
    Put32(s, static_cast<uint32_t>(samples.size()));
    return s + samples;
}

constexpr int kMixerFull = 128;

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the SdlAudio object is made and asked whether it is available, or
        // another driver could be picked.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio_ = std::make_unique<layer::SdlAudio>();
        if (!audio_->available()) GTEST_SKIP() << "SDL's dummy audio driver cannot be opened here";
        dir_.write("TUNE.WAV", MakeWav());
    }
    void TearDown() override {
        // The object goes first, so the driver setting holds for its whole life. This also runs
        // after a skipped SetUp.
        audio_.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    petal_test::ScratchDir dir_;
    std::unique_ptr<layer::SdlAudio> audio_;
};

TEST_F(SdlAudioTest, PlaysLoopedAtItsVolumeAndStops) {
    struct Case {
        int volume;
        int mixerVolume;
    };
    // The expected values use integer division: 20 gives 128 / 5 = 25 and 60 gives 384 / 5 = 76. A
    // volume above full is held at 128.
    const Case cases[] = {{0, 0},
                          {20, kMixerFull / 5},
                          {60, kMixerFull * 3 / 5},
                          {layer::Host::kFullVolume, kMixerFull},
                          {layer::Host::kFullVolume + 50, kMixerFull}};
    // One SdlAudio serves all the cases, so a volume or a playing state left over from the
    // previous round would show here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        int music = audio_->open(path("TUNE.WAV"));
        ASSERT_NE(music, 0);
        audio_->setVolume(c.volume);
        EXPECT_TRUE(audio_->play(music));
        EXPECT_TRUE(audio_->playing());
        EXPECT_EQ(audio_->mixerVolume(), c.mixerVolume);
        audio_->stop();
        EXPECT_FALSE(audio_->playing());
        audio_->close(music);
    }
}

TEST_F(SdlAudioTest, VolumeSetBeforeTheDeviceOpensHolds) {
    // Nothing is open yet, so the volume has to be remembered and still be in force when play
    // starts: 384 / 5 = 76.
    audio_->setVolume(60);
    int music = audio_->open(path("TUNE.WAV"));
    ASSERT_NE(music, 0);
    EXPECT_TRUE(audio_->play(music));
    EXPECT_EQ(audio_->mixerVolume(), kMixerFull * 3 / 5);
    audio_->close(music);
}

TEST_F(SdlAudioTest, WhatCannotBePlayedIsRefusedWithoutBlocking) {
    dir_.write("BROKEN.WAV", std::string("RIFF\x10\0\0\0WAVEjunk", 16));
    std::filesystem::create_directory(dir_ / "FOLDER.WAV");
    ASSERT_EQ(mkfifo(path("PIPE.WAV").c_str(), 0600), 0);
    const std::string refused[] = {path("BROKEN.WAV"), path("MISSING.WAV"), path("FOLDER.WAV"),
                                   path("PIPE.WAV"),   "/dev/zero",         ""};
    ASSERT_TRUE(petal_test::EndsWithoutHanging(
        [&] {
            for (const std::string& file : refused) {
                SCOPED_TRACE(file);
                EXPECT_EQ(audio_->open(file), 0);
                EXPECT_FALSE(audio_->playing());
            }
        },
        {path("PIPE.WAV")}))
        << "opening a named pipe as music blocked";
    EXPECT_FALSE(audio_->play(12345));  // never opened
    audio_->close(0);
    EXPECT_NE(audio_->open(path("TUNE.WAV")), 0);
}

TEST_F(SdlAudioTest, ClosingThePlayingMusicStopsIt) {
    int first = audio_->open(path("TUNE.WAV"));
    int second = audio_->open(path("TUNE.WAV"));
    ASSERT_NE(first, 0);
    // The same file opened twice gives two numbers, so closing one cannot be mistaken for closing
    // the other.
    ASSERT_NE(first, second);
    EXPECT_TRUE(audio_->play(first));
    audio_->close(second);
    EXPECT_TRUE(audio_->playing());
    audio_->close(first);
    EXPECT_FALSE(audio_->playing());
}

}  // namespace

namespace {

// Standard error while the work runs.
std::string StandardErrorOf(const petal_test::ScratchDir& dir, const std::function<void()>& work) {
    std::string file = (dir / "stderr.txt").string();
    // Text buffered earlier goes to the real standard error before descriptor 2 is switched.
    // Switching the descriptor rather than a stream also catches what C libraries print.
    std::fflush(stderr);
    int saved = dup(2);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, 2);
    close(fd);
    work();
    // Flushed while descriptor 2 still leads to the file; after the restore below, buffered text
    // would reach the terminal and be missing from the result.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return dir.read("stderr.txt");
}

// ALSA with a configuration that knows no device stands for a machine
// without a sound card: ALSA's own lines stay off the terminal, and petal
// says once that there is no sound.
TEST(SdlAudioWithoutACard, AlsaIsQuietAndPetalSaysItOnce) {
    petal_test::ScratchDir dir;
    dir.write("alsa.conf", "\n");
    dir.write("TUNE.WAV", MakeWav());
    setenv("ALSA_CONFIG_PATH", (dir / "alsa.conf").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    // The object is created and destroyed inside the captured work, so messages from its start and
    // its end count too.
    std::string said = StandardErrorOf(dir, [&] {
        layer::SdlAudio audio;
        EXPECT_FALSE(audio.available());
        EXPECT_EQ(audio.open((dir / "TUNE.WAV").string()), 0);
        // The repeated attempt must not add a second message.
        EXPECT_EQ(audio.open((dir / "TUNE.WAV").string()), 0);
        EXPECT_FALSE(audio.available());
    });
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    // The message has to be the very first thing printed; together with the single newline below,
    // that leaves no room for another line.
    EXPECT_EQ(said.rfind("petal: no sound: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace

namespace {

// An environment variable set, or unset, for one test's length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A Unix socket bound at the path, as a sound server's is; closed at the end.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::filesystem::path& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        std::filesystem::create_directories(path.parent_path());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 1) == 0;
    }
    ~ListeningSocket() {
        if (fd_ >= 0) close(fd_);
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

// Without a driver named, whether there is sound is asked of the system: a
// sound server's socket says yes, without SDL's audio ever starting (whose
// stop waits out the sleep of its ALSA hot-plug thread).
TEST(SdlAudioAvailable, ASoundServerAnswersWithoutStartingSdlAudio) {
    struct Case {
        const char* name;
        const char* socket;  // under the runtime directory
        const char* pulseServer;
    };
    const Case cases[] = {{"PulseAudio", "pulse/native", nullptr},
                          {"PipeWire", "pipewire-0", nullptr},
                          {"a PulseAudio server named", nullptr, "unix:/nowhere/native"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        petal_test::ScratchDir runtime;
        std::optional<ListeningSocket> server;
        if (c.socket) {
            server.emplace(runtime / c.socket);
            ASSERT_TRUE(server->bound());
        }
        ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
        ScopedEnv pulse("PULSE_SERVER", c.pulseServer);
        ScopedEnv pulsePath("PULSE_RUNTIME_PATH", nullptr);
        ScopedEnv dir("XDG_RUNTIME_DIR", runtime.path().c_str());
        layer::SdlAudio audio;
        EXPECT_TRUE(audio.available());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
}

// With no server and no card there is no sound, said once; a file where a
// server's socket would be is no server.
TEST(SdlAudioAvailable, NoServerAndNoCardIsNoSound) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound cards";
    petal_test::ScratchDir runtime;
    runtime.write("pipewire-0", "");
    ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    ScopedEnv pulse("PULSE_SERVER", nullptr);
    ScopedEnv pulsePath("PULSE_RUNTIME_PATH", nullptr);
    ScopedEnv dir("XDG_RUNTIME_DIR", runtime.path().c_str());
    std::string said = StandardErrorOf(runtime, [] {
        layer::SdlAudio audio;
        EXPECT_FALSE(audio.available());
        EXPECT_FALSE(audio.available());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    });
    EXPECT_EQ(said, "petal: no sound: no sound server runs and no sound card is found\n");
}

}  // namespace
