// The host's sound as the layer asks for it: background music, files played
// looped, one at a time. Every host offers it with the rest of Host; the
// engine library's sound reaches the host through it alone.
#pragma once

#include <string>

namespace layer {

class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    // Volumes are 0 (silent) to kFullVolume.
    static constexpr int kFullVolume = 100;
    // Whether an audio device can be opened now.
    virtual bool soundAvailable() = 0;
    // Loads a music file; 0 when there is no audio device or the file
    // cannot be played.
    virtual int openMusic(const std::string& hostPath) = 0;
    virtual void setMusicVolume(int volume) = 0;
    // Plays the music looped, in place of any other; false when it cannot.
    virtual bool playMusic(int music) = 0;
    virtual void stopMusic() = 0;
    // Frees the music, which stops if it plays. Unknown ones are ignored.
    virtual void closeMusic(int music) = 0;
};

}  // namespace layer
