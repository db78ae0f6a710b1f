// The SDL host: a real window. Saver mode covers the whole display, topmost
// and borderless, or draws into the window named by XSCREENSAVER_WINDOW;
// configuration mode is a desktop window of the virtual screen's size.
#pragma once

#include <bitset>
#include <deque>
#include <memory>
#include <string>

#include "platform/host/host.h"
#include "platform/host/sdl_audio.h"

struct SDL_Window;
union SDL_Event;
struct SDL_SysWMmsg;
struct _XDisplay;

namespace layer {

class SdlHost : public Host {
public:
    static std::unique_ptr<SdlHost> Open(bool saverMode, int width, int height, std::string* error);
    ~SdlHost() override;

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    uint64_t now() override;
    int64_t calendarTime() override;
    std::optional<HostEvent> wait(std::optional<uint64_t> deadline) override;
    void present(const Surface& screen, const Rect& dirty) override;
    void initialCursor(int* x, int* y) const override;
    void setCursorVisible(bool visible) override;
    void warpCursor(int x, int y) override;
    void setTextInput(bool enabled) override;
    bool soundAvailable() override { return audio_->available(); }
    int openMusic(const std::string& hostPath) override { return audio_->open(hostPath); }
    void setMusicVolume(int volume) override { audio_->setVolume(volume); }
    bool playMusic(int music) override { return audio_->play(music); }
    void stopMusic() override { audio_->stop(); }
    void closeMusic(int music) override { audio_->close(music); }

private:
    SdlHost() = default;
    void presentAll();
    std::optional<HostEvent> translate(const SDL_Event& e);
    std::optional<HostEvent> rawKey(const SDL_SysWMmsg& msg);
    void typed(const std::string& text);

    SDL_Window* window_ = nullptr;
    _XDisplay* display_ = nullptr;  // the X connection, when SDL runs on X11
    unsigned long xwindow_ = 0;     // and the window on it
    unsigned long rawKeysym_ = 0;   // the X key symbol of the raw key event just seen
    std::bitset<256> rawKeys_;      // X key codes down that only their raw events told of
    std::string rawText_;           // what X's lookup says the raw key types
    std::deque<HostEvent> typed_;   // characters of keys, typed while the input method is off
    int width_ = 0;
    int height_ = 0;
    uint64_t start_ = 0;
    int pointerX_ = 0;
    int pointerY_ = 0;
    bool textInput_ = true;
    bool module_ = false;  // drawing into an XScreenSaver daemon's window
    const Surface* last_ = nullptr;
    std::unique_ptr<SdlAudio> audio_ = std::make_unique<SdlAudio>();
};

}  // namespace layer
