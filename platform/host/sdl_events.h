// The SDL host's input: the event loop sleeps on SDL and the X connection
// together with the end signals, and gives SDL's events (and the raw X key
// events of the keys SDL does not know) in the platform's terms.
#pragma once

#include <SDL_events.h>
#include <X11/Xlib.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/host/host.h"

namespace layer {

class DesktopWindows;
class SaverWindow;

// Milliseconds on the clock that poll() sleeps by. SDL's own clock runs
// apart from it (it is not slewed): a sleep measured on one and ended by
// the other may end a little early, and wakes again for nothing.
uint64_t WaitClockMs();

class SdlEvents {
public:
    // The parts of the host that events concern; null where the mode has none.
    struct Parts {
        SaverWindow* saver = nullptr;
        DesktopWindows* desks = nullptr;
    };
    // Starts with text input on, as the host's input method is.
    explicit SdlEvents(const Parts& parts);

    // As Host::wait, with the deadline on WaitClockMs().
    std::optional<HostEvent> wait(std::optional<uint64_t> deadline);
    void setTextInput(bool enabled);

private:
    Display* display() const;
    // Sleeps on the X connection until it or the end signals have news or
    // the deadline comes; true when there may be news.
    bool sleepOnX(std::optional<uint64_t> deadline);
    // SDL's own sleep, where SDL does not run on X: true with the event it
    // woke for.
    static bool sleepOnSdl(std::optional<uint64_t> deadline, SDL_Event* e);

    std::optional<HostEvent> translate(const SDL_Event& e);
    std::optional<HostEvent> fromX(const SDL_SysWMmsg* msg);
    HostEvent pointer(HostEvent::Type type, int x, int y, uint32_t sdlWindowId);
    HostEvent key(const SDL_KeyboardEvent& e);
    std::optional<HostEvent> windowEvent(const SDL_WindowEvent& e);
    std::optional<HostEvent> rawKey(XEvent x);
    void typed(const std::string& text);
    bool focusStaysWithUs();
    void pointerOnScreen(int* x, int* y);
    void notePointer(const XEvent& x);

    Parts parts_;
    unsigned long rawKeysym_ = 0;  // the X key symbol of the raw key event just seen
    bool rawKeySeen_ = false;      // SDL's key event to come has its raw X event
    bool keyboardCame_ = false;    // a window of ours gained the keyboard, and no key came from X since
    std::bitset<256> rawKeys_;     // X key codes down that only their raw events told of
    std::string rawText_;          // what X's lookup says the raw key types
    std::deque<HostEvent> typed_;  // characters of keys, typed while the input method is off
    bool textInput_ = true;
    bool endSignalled_ = false;  // the sleep on X saw an end signal
    bool rootFresh_ = false;     // desktop windows: where the X pointer event just seen was on the screen
    int rootX_ = 0;
    int rootY_ = 0;
};

}  // namespace layer
