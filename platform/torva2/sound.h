// Background music through SDL2_mixer: one audio device, tried the first
// time it is asked for or something plays, and held open only while a music
// is loaded (an open device mixes silence all the time), and playbacks by
// handle, each with its volume and the music it loaded. Only one music plays at a time, as the
// mixer has one music channel.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>

#include "platform/types.h"

namespace layer::torva2 {

// Volume levels 0 (silent) to 5 (the mixer's full volume).
constexpr WORD kVolumeLevels = 5;
int MixerVolume(WORD level);

class Sound {
public:
    Sound() = default;
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // True when there is a device; the first call tries to open it.
    bool available();
    // A new playback at the volume level (above 5: 5); 0 where the host has
    // no sound or the device is known to be missing.
    WORD open(WORD volume);
    // Plays the host file looped forever; false (and nothing changed) when
    // the handle is unknown or the file cannot be played.
    bool play(WORD handle, const std::string& hostPath);
    void stopAll();
    // Unknown handles, 0 among them, are ignored.
    void close(WORD handle);

private:
    struct FreeMusic {
        void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
    };
    struct Playback {
        WORD volume = 0;
        std::unique_ptr<Mix_Music, FreeMusic> music;
    };
    enum class Device { NotTried, Present, Missing };

    bool openDevice();
    void closeDeviceWhenSilent();

    Device device_ = Device::NotTried;
    bool deviceOpen_ = false;
    std::map<WORD, Playback> playbacks_;
    WORD next_ = 1;
};

}  // namespace layer::torva2
