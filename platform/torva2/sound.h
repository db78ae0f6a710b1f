// Background music on the host's sound device: playbacks by handle, each
// with its volume and the music it loaded. Only one music plays at a time,
// as the device has one music channel.
#pragma once

#include <map>
#include <string>

#include "platform/host/sound_device.h"
#include "platform/types.h"

namespace layer::torva2 {

// Volume levels 0 (silent) to 5 (the host's full volume).
constexpr WORD kVolumeLevels = 5;

class Sound {
public:
    explicit Sound(SoundDevice& device) : device_(device) {}
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Whether the device can be opened now.
    bool available();
    // A new playback at the volume level (above 5: 5); 0 once the device
    // was found missing.
    WORD open(WORD volume);
    // Plays the host file looped forever; false (and nothing changed) when
    // the handle is unknown or the file cannot be played.
    bool play(WORD handle, const std::string& hostPath);
    void stopAll();
    // Unknown handles, 0 among them, are ignored.
    void close(WORD handle);

private:
    struct Playback {
        WORD volume = 0;
        int music = 0;  // the device's, once it plays
    };

    SoundDevice& device_;
    bool missing_ = false;
    std::map<WORD, Playback> playbacks_;
    WORD next_ = 1;
};

}  // namespace layer::torva2
