#include "platform/host/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <type_traits>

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

// SDL_mixer, with its codecs and all that they bring (a synthesizer, JACK,
// PulseAudio, GLib), is loaded when the first music plays: linked with the
// program it would cost a good part of every start-up, and a saver without
// music never needs it.
struct SdlAudio::Mixer {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_Quit) quit = nullptr;
    decltype(&Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&Mix_LoadMUS_RW) loadMusic = nullptr;
    decltype(&Mix_FreeMusic) freeMusic = nullptr;
    decltype(&Mix_PlayMusic) playMusic = nullptr;
    decltype(&Mix_HaltMusic) haltMusic = nullptr;
    decltype(&Mix_PlayingMusic) playingMusic = nullptr;

    // Null when the library or one of its calls is missing. Once loaded it
    // stays, as a linked library would.
    static const Mixer* Load() {
        static const std::optional<Mixer> loaded = []() -> std::optional<Mixer> {
            void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!library) return std::nullopt;
            Mixer m;
            bool all = true;
            auto bind = [&](auto& call, const char* name) {
                call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
                all = all && call;
            };
            bind(m.openAudio, "Mix_OpenAudio");
            bind(m.closeAudio, "Mix_CloseAudio");
            bind(m.quit, "Mix_Quit");
            bind(m.volumeMusic, "Mix_VolumeMusic");
            bind(m.loadMusic, "Mix_LoadMUS_RW");
            bind(m.freeMusic, "Mix_FreeMusic");
            bind(m.playMusic, "Mix_PlayMusic");
            bind(m.haltMusic, "Mix_HaltMusic");
            bind(m.playingMusic, "Mix_PlayingMusic");
            if (!all) {
                dlclose(library);
                return std::nullopt;
            }
            return m;
        }();
        return loaded ? &*loaded : nullptr;
    }
};

SdlAudio::~SdlAudio() {
    for (auto& [id, music] : musics_) mixer_->freeMusic(music);
    musics_.clear();
    closeDeviceWhenSilent();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::openDevice() {
    if (deviceOpen_) return true;
    if (!mixer_) mixer_ = Mixer::Load();
    if (!mixer_) {
        if (!told_) std::fprintf(stderr, "petal: no sound: SDL_mixer cannot be loaded: %s\n", dlerror());
        told_ = true;
        return false;
    }
    snd_lib_error_set_handler(QuietAlsa);
    if (!subsystem_) subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    deviceOpen_ = subsystem_ && mixer_->openAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) == 0;
    if (deviceOpen_) {
        mixer_->volumeMusic(MIX_MAX_VOLUME * volume_ / SoundDevice::kFullVolume);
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
    mixer_->closeAudio();
    mixer_->quit();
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
    Mix_Music* music = mixer_->loadMusic(source, 1);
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
    volume_ = std::clamp(volume, 0, SoundDevice::kFullVolume);
    if (deviceOpen_) mixer_->volumeMusic(MIX_MAX_VOLUME * volume_ / SoundDevice::kFullVolume);
}

bool SdlAudio::play(int music) {
    auto it = musics_.find(music);
    if (it == musics_.end()) return false;
    mixer_->haltMusic();
    return mixer_->playMusic(it->second, -1) == 0;
}

void SdlAudio::stop() {
    if (deviceOpen_) mixer_->haltMusic();
}

void SdlAudio::close(int music) {
    auto it = musics_.find(music);
    if (it == musics_.end()) return;
    mixer_->freeMusic(it->second);
    musics_.erase(it);
    closeDeviceWhenSilent();
}

bool SdlAudio::playing() const { return deviceOpen_ && mixer_->playingMusic(); }

int SdlAudio::mixerVolume() const { return deviceOpen_ ? mixer_->volumeMusic(-1) : 0; }

}  // namespace layer
