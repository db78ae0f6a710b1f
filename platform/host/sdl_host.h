// The SDL host: real windows. Saver mode is one window that covers the whole
// display, topmost and borderless, or draws into the window named by
// XSCREENSAVER_WINDOW. In configuration mode the layer's screen is the display
// and each top-level window of the program is a borderless desktop window of
// its own, framed by the layer.
#pragma once

#include <bitset>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/sdl_audio.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;
struct SDL_SysWMmsg;
struct _XDisplay;
struct _XGC;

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
    void present(const Surface& pixels, const std::vector<Rect>& changed) override;
    bool screenLost() override { return std::exchange(lost_, false); }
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

    bool desktopWindows() const override { return desktopWindows_; }
    void createWindow(const DesktopWindow& window) override;
    void destroyWindow(HWND hwnd) override;
    void showWindow(HWND hwnd, bool visible) override;
    void moveWindow(HWND hwnd, const Rect& rect) override;
    void setWindowTitle(HWND hwnd, const std::string& title) override;
    void activateWindow(HWND hwnd) override;
    void presentWindow(HWND hwnd, const Surface& pixels, const Rect& dirty) override;

private:
    SdlHost() = default;
    std::optional<HostEvent> translate(const SDL_Event& e);
    std::optional<HostEvent> rawKey(const SDL_SysWMmsg& msg);
    void typed(const std::string& text);
    HWND windowOf(uint32_t sdlWindowId) const;
    SDL_Window* desk(HWND hwnd) const;
    bool focusStaysWithUs();
    void pointerOnScreen(int* x, int* y);
    void notePointer(const SDL_SysWMmsg& msg);
    // The saver on its own on X: takes the keyboard unless it is ours already.
    void holdKeyboard();
    void noteKeyboardGrab(const SDL_SysWMmsg& msg);

    SDL_Window* window_ = nullptr;  // saver mode: the one window
    std::map<HWND, SDL_Window*> desks_;  // configuration mode: the program's top-level windows
    std::set<HWND> popups_;              // those of them the desktop leaves alone
    bool desktopWindows_ = false;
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
    bool rootFresh_ = false;  // desktop windows: where the X pointer event just seen was on the screen
    int rootX_ = 0;
    int rootY_ = 0;
    // Saver mode on X: the saver's window draws into memory the server
    // shows as it is; other pixels go to the window through a shared strip,
    // or through the connection where the server shares no memory.
    class SharedStrip;
    std::unique_ptr<SharedStrip> shared_;
    std::unique_ptr<SharedStrip> strip_;
    _XGC* gc_ = nullptr;
    bool lost_ = false;   // the window lost what it showed
    bool wantsKeyboard_ = false;        // the saver on its own on X holds the keyboard
    bool keyboardHeld_ = false;         // and has it
    bool keyboardRefusalTold_ = false;  // another program's holding it was told once
    static constexpr int kKeyboardRetryMs = 100;
    std::unique_ptr<SdlAudio> audio_ = std::make_unique<SdlAudio>();
    // The cursors made so far: the system's by kind, the program's by id.
    std::map<std::pair<CursorLook::Kind, int>, SDL_Cursor*> cursors_;
};

}  // namespace layer
