#include "platform/host/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

#include "platform/host/host.h"
#include "platform/kernel/host_file.h"

namespace layer {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkBytes = 2048;

// ALSA writes a dozen lines to the terminal when it finds no sound card;
// petal says so once, in its own words.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

SdlAudio::~SdlAudio() {
    for (auto& [id, music] : musics_) Mix_FreeMusic(music);
    musics_.clear();
    closeDeviceWhenSilent();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::openDevice() {
    if (deviceOpen_) return true;
    snd_lib_error_set_handler(QuietAlsa);
    if (!subsystem_) subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    deviceOpen_ = subsystem_ && Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) == 0;
    if (deviceOpen_) {
        Mix_VolumeMusic(MIX_MAX_VOLUME * volume_ / Host::kFullVolume);
        return true;
    }
    if (!told_) std::fprintf(stderr, "petal: no sound: %s\n", SDL_GetError());
    told_ = true;
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    return false;
}

void SdlAudio::closeDeviceWhenSilent() {
    if (!deviceOpen_ || !musics_.empty()) return;
    Mix_CloseAudio();
    Mix_Quit();
    deviceOpen_ = false;
}

bool SdlAudio::available() {
    bool open = openDevice();
    closeDeviceWhenSilent();
    return open;
}

int SdlAudio::open(const std::string& hostPath) {
    if (missing_) return 0;
    // Only a regular file, opened without waiting: a named pipe, a device
    // or a directory named as the music must not stall the program.
    std::optional<host::RegularFile> regular = host::OpenRegularFile(hostPath);
    if (!regular) return 0;
    std::FILE* file = fdopen(regular->fd.get(), "rb");
    if (!file) return 0;
    regular->fd.release();
    SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
    if (!source) {
        std::fclose(file);
        return 0;
    }
    if (!openDevice()) {
        missing_ = true;
        SDL_RWclose(source);
        return 0;
    }
    Mix_Music* music = Mix_LoadMUS_RW(source, 1);
    if (!music) {
        closeDeviceWhenSilent();
        return 0;
    }
    int id = 0;
    do {
        id = next_;
        next_ = next_ == INT_MAX ? 1 : next_ + 1;
    } while (musics_.contains(id));
    musics_[id] = music;
    return id;
}

void SdlAudio::setVolume(int volume) {
    volume_ = std::clamp(volume, 0, Host::kFullVolume);
    if (deviceOpen_) Mix_VolumeMusic(MIX_MAX_VOLUME * volume_ / Host::kFullVolume);
}

bool SdlAudio::play(int music) {
    auto it = musics_.find(music);
    if (it == musics_.end()) return false;
    Mix_HaltMusic();
    return Mix_PlayMusic(it->second, -1) == 0;
}

void SdlAudio::stop() {
    if (deviceOpen_) Mix_HaltMusic();
}

void SdlAudio::close(int music) {
    auto it = musics_.find(music);
    if (it == musics_.end()) return;
    Mix_FreeMusic(it->second);
    musics_.erase(it);
    closeDeviceWhenSilent();
}

bool SdlAudio::playing() const { return deviceOpen_ && Mix_PlayingMusic(); }

int SdlAudio::mixerVolume() const { return deviceOpen_ ? Mix_VolumeMusic(-1) : 0; }

}  // namespace layer
