// The SDL host: real windows. Saver mode is one window that covers the whole
// display, topmost and borderless, or draws into another program's window
// (an XScreenSaver daemon's, a settings program's preview). In
// configuration mode the layer's screen is the display and each top-level
// window of the program is a borderless desktop window of its own, framed
// by the layer: on a display of small pixels each is drawn at twice its
// size, and the layer's screen is the display's pixels taken two by two.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/sdl_audio.h"

struct SDL_Cursor;
struct SDL_Window;

namespace layer {

class DesktopWindows;
class SaverWindow;
class SdlEvents;

class SdlHost : public Host {
public:
    // One opening a mode; null, with the error, where the mode cannot start.
    // The size is the screen's where SDL cannot tell it.
    // Saver mode in a window of ours over the whole display, holding the
    // keyboard and mouse.
    static std::unique_ptr<SdlHost> OpenFullScreen(int width, int height, std::string* error);
    // Saver mode drawing into another program's X window (kRootWindow: the
    // root window of the display's screen), whose owner keeps the input.
    static constexpr unsigned long kRootWindow = 0;
    static std::unique_ptr<SdlHost> OpenInWindow(unsigned long xwindow, std::string* error);
    // Configuration mode: the program's windows on the desktop.
    static std::unique_ptr<SdlHost> OpenDesktopWindows(int width, int height, std::string* error);
    ~SdlHost() override;

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    std::vector<Rect> monitors() const override { return monitors_; }
    uint64_t now() override;
    int64_t calendarTime() override;
    std::optional<HostEvent> wait(std::optional<uint64_t> deadline) override;
    void present(const Surface& pixels, const std::vector<Rect>& changed) override;
    bool screenLost() override;
    uint32_t* screenMemory() override;
    void initialCursor(int* x, int* y) const override;
    void setCursorVisible(bool visible) override;
    void setCursorLook(const CursorLook& shape) override;
    void warpCursor(int x, int y) override;
    void setTextInput(bool enabled) override;
    bool soundAvailable() override { return audio_->available(); }
    int openMusic(const std::string& hostPath) override { return audio_->open(hostPath); }
    void setMusicVolume(int volume) override { audio_->setVolume(volume); }
    bool playMusic(int music) override { return audio_->play(music); }
    void stopMusic() override { audio_->stop(); }
    void closeMusic(int music) override { audio_->close(music); }

    bool desktopWindows() const override { return desks_ != nullptr; }
    void createWindow(const DesktopWindow& window) override;
    void destroyWindow(HWND hwnd) override;
    void showWindow(HWND hwnd, bool visible) override;
    void moveWindow(HWND hwnd, const Rect& rect) override;
    void setWindowTitle(HWND hwnd, const std::string& title) override;
    void activateWindow(HWND hwnd) override;
    void presentWindow(HWND hwnd, const Surface& pixels, const Rect& dirty) override;

private:
    SdlHost() = default;
    // SDL started for the mode, and the host's clock with it.
    static std::unique_ptr<SdlHost> Start(bool saver, std::string* error);
    // Saver mode's window, made or given; false, with the error, for none.
    bool takeSaverWindow(SDL_Window* window, bool foreign, std::string* error);
    // Our own window shown over the whole display, with the keyboard and mouse.
    void coverDisplay();
    // The saver's window at its size now: the way its pixels go, where the
    // pointer is, the input.
    bool readySaverWindow(std::string* error);
    // The monitors of our own window over the display, as they are now.
    void findMonitors();

    std::unique_ptr<SaverWindow> saver_;     // saver mode
    std::unique_ptr<DesktopWindows> desks_;  // configuration mode
    std::unique_ptr<SdlEvents> events_;
    std::unique_ptr<SdlAudio> audio_ = std::make_unique<SdlAudio>();
    // The cursors made so far: the system's by kind, the program's by id.
    std::map<std::pair<CursorLook::Kind, int>, SDL_Cursor*> cursors_;
    int width_ = 0;
    int height_ = 0;
    std::vector<Rect> monitors_;  // on the layer's screen
    uint64_t start_ = 0;
    int pointerX_ = 0;
    int pointerY_ = 0;
};

}  // namespace layer
