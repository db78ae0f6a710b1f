// The engine's sound operations, on the host's sound device. Every call traces,
// with or without a device.
#include "platform/torva2/sound.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/kernel/dos.h"
#include "platform/torva2/library.h"
#include "platform/torva2/trace.h"

namespace layer::torva2 {

Sound::~Sound() {
    for (const auto& [handle, playback] : playbacks_)
        if (playback.music) device_.closeMusic(playback.music);
}

bool Sound::available() {
    missing_ = !device_.soundAvailable();
    return !missing_;
}

// The device is first tried when something plays: starting the audio
// system costs more than the rest of the saver's start-up, and a list
// without music never needs it.
WORD Sound::open(WORD volume) {
    if (missing_ || playbacks_.size() >= 0xFFFF) return 0;
    while (next_ == 0 || playbacks_.contains(next_)) ++next_;
    WORD handle = next_++;
    playbacks_[handle].volume = std::min(volume, kVolumeLevels);
    return handle;
}

bool Sound::play(WORD handle, const std::string& hostPath) {
    auto it = playbacks_.find(handle);
    if (it == playbacks_.end()) return false;
    int music = device_.openMusic(hostPath);
    if (!music) return false;
    device_.setMusicVolume(SoundDevice::kFullVolume * it->second.volume / kVolumeLevels);
    if (!device_.playMusic(music)) {
        device_.closeMusic(music);
        return false;
    }
    if (it->second.music) device_.closeMusic(it->second.music);
    it->second.music = music;
    return true;
}

void Sound::stopAll() { device_.stopMusic(); }

void Sound::close(WORD handle) {
    auto it = playbacks_.find(handle);
    if (it == playbacks_.end()) return;
    if (it->second.music) device_.closeMusic(it->second.music);
    playbacks_.erase(it);
}

}  // namespace layer::torva2

using layer::torva2::Library;
using layer::torva2::TraceCall;
using layer::torva2::TraceText;

WORD EngineSoundAvailable() {
    Library* library = Library::Attached();
    WORD result = library && library->sound().available() ? 1 : 0;
    TraceCall("EngineSoundAvailable", "-> " + std::to_string(result));
    return result;
}

// The volume always has levels: 0 to 5.
WORD EngineVolumeAvailable() {
    TraceCall("EngineVolumeAvailable", "-> 1");
    return 1;
}

void EngineSoundOpen(WORD* handle, WORD volume, WORD flags) {
    Library* library = Library::Attached();
    // Without a place for the handle nothing could ever close the playback.
    WORD opened = library && handle ? library->sound().open(volume) : 0;
    if (handle) *handle = opened;
    TraceCall("EngineSoundOpen",
              std::to_string(volume) + ' ' + std::to_string(flags) + " -> " + std::to_string(opened));
}

void EngineSoundPlay(WORD handle, LPCSTR path, WORD flags) {
    Library* library = Library::Attached();
    std::optional<std::string> host = path ? layer::dos::HostPath(path) : std::nullopt;
    bool played = library && host && library->sound().play(handle, *host);
    TraceCall("EngineSoundPlay", std::to_string(handle) + ' ' + TraceText(path) + ' ' + std::to_string(flags) + " -> " +
                                     (played ? "1" : "0"));
}

void EngineSoundStopAll() {
    if (Library* library = Library::Attached()) library->sound().stopAll();
    TraceCall("EngineSoundStopAll", "");
}

void EngineSoundClose(WORD handle) {
    if (Library* library = Library::Attached()) library->sound().close(handle);
    TraceCall("EngineSoundClose", std::to_string(handle));
}
