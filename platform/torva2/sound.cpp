// The engine's sound operations. The device is opened only where the host
// has one (the desktop host); elsewhere every call still traces and gives
// "no sound".
#include "platform/torva2/sound.h"

#include <SDL.h>

#include <algorithm>

#include "engine/engine.h"
#include "platform/kernel/dos.h"
#include "platform/torva2/library.h"
#include "platform/torva2/trace.h"

namespace layer::torva2 {

namespace {

bool& AudioAllowed() {
    static bool allowed = false;
    return allowed;
}

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkBytes = 2048;

}  // namespace

void EnableAudio(bool enable) { AudioAllowed() = enable; }

int MixerVolume(WORD level) { return MIX_MAX_VOLUME * std::min(level, kVolumeLevels) / kVolumeLevels; }

Sound::~Sound() {
    playbacks_.clear();
    closeDeviceWhenSilent();
    if (device_ == Device::Present) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Sound::available() {
    if (device_ == Device::NotTried) {
        device_ = Device::Missing;
        if (AudioAllowed() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            if (openDevice()) {
                device_ = Device::Present;
                closeDeviceWhenSilent();
            } else {
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    return device_ == Device::Present;
}

bool Sound::openDevice() {
    if (!deviceOpen_) deviceOpen_ = Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) == 0;
    return deviceOpen_;
}

void Sound::closeDeviceWhenSilent() {
    if (!deviceOpen_) return;
    for (const auto& [handle, playback] : playbacks_)
        if (playback.music) return;
    Mix_CloseAudio();
    Mix_Quit();
    deviceOpen_ = false;
}

// The device is first tried when something plays: starting the audio system
// costs more than the rest of the saver's start-up, and a list without music
// never needs it.
WORD Sound::open(WORD volume) {
    if (!AudioAllowed() || device_ == Device::Missing || playbacks_.size() >= 0xFFFF) return 0;
    while (next_ == 0 || playbacks_.contains(next_)) ++next_;
    WORD handle = next_++;
    playbacks_[handle].volume = std::min(volume, kVolumeLevels);
    return handle;
}

bool Sound::play(WORD handle, const std::string& hostPath) {
    auto it = playbacks_.find(handle);
    if (it == playbacks_.end() || !available() || !openDevice()) return false;
    std::unique_ptr<Mix_Music, FreeMusic> music(Mix_LoadMUS(hostPath.c_str()));
    bool playing = false;
    if (music) {
        Mix_HaltMusic();
        Mix_VolumeMusic(MixerVolume(it->second.volume));
        playing = Mix_PlayMusic(music.get(), -1) == 0;
    }
    if (playing) it->second.music = std::move(music);
    music.reset();
    closeDeviceWhenSilent();
    return playing;
}

void Sound::stopAll() {
    if (deviceOpen_) Mix_HaltMusic();
}

void Sound::close(WORD handle) {
    playbacks_.erase(handle);
    closeDeviceWhenSilent();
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
    TraceCall("EngineSoundPlay", std::to_string(handle) + ' ' + TraceText(path) + ' ' + std::to_string(flags) +
                                     " -> " + (played ? "1" : "0"));
}

void EngineSoundStopAll() {
    if (Library* library = Library::Attached()) library->sound().stopAll();
    TraceCall("EngineSoundStopAll", "");
}

void EngineSoundClose(WORD handle) {
    if (Library* library = Library::Attached()) library->sound().close(handle);
    TraceCall("EngineSoundClose", std::to_string(handle));
}
