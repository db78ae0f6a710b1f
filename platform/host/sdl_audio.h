// Background music through SDL2_mixer for the desktop host. The audio
// device is opened the first time something plays and held open only while
// a music is loaded: an open device mixes silence all the time.
#pragma once

#include <map>
#include <string>

struct _Mix_Music;

namespace layer {

class SdlAudio {
public:
    SdlAudio() = default;
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Whether there is a device to play on: a sound server or card, or,
    // when SDL_AUDIODRIVER names SDL's driver, whether that one opens.
    bool available();
    // As the host's music calls; volumes 0 to SoundDevice::kFullVolume.
    int open(const std::string& hostPath);
    void setVolume(int volume);
    bool play(int music);
    void stop();
    void close(int music);

    // What the mixer does now: whether music plays, and its volume (0 to 128).
    bool playing() const;
    int mixerVolume() const;

private:
    struct Mixer;

    bool openDevice();
    void closeDeviceWhenSilent();

    const Mixer* mixer_ = nullptr;  // loaded with the first music

    bool subsystem_ = false;  // SDL's audio subsystem is started
    bool deviceOpen_ = false;
    bool missing_ = false;  // the device failed to open: playing no longer tries it
    bool told_ = false;     // that there is no sound, on the terminal
    int volume_ = 0;
    std::map<int, _Mix_Music*> musics_;
    int next_ = 1;
};

}  // namespace layer
