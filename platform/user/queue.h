// The message queue: sent and posted messages, the input the host delivers,
// timers, the message filter hooks and the registered messages.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/user/user.h"

namespace layer::user {

struct Parts;

// A point or a size as a message's lParam.
inline LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

struct Timer {
    HWND hwnd;
    UINT id;
    UINT period;
    TIMERPROC proc;
    uint64_t start;
    uint64_t due;
};

class MessageQueue {
public:
    explicit MessageQueue(Parts& parts) : parts_(parts) {}
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Messages.
    LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void postQuit(int code);
    bool getMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool wait);
    LRESULT dispatch(const MSG& msg);
    bool translate(const MSG& msg);
    bool ended() const { return ended_; }

    // Timers.
    UINT setTimer(HWND hwnd, UINT id, UINT period, TIMERPROC proc);
    bool killTimer(HWND hwnd, UINT id);
    void killTimersOf(HWND hwnd);

    // Hooks: the message filter chain, most recent first.
    HHOOK setMessageFilter(HOOKPROC proc);
    bool removeMessageFilter(HOOKPROC proc);
    LRESULT callNextFilter(int code, WPARAM wParam, LPARAM lParam, HHOOK* next);
    bool callMessageFilter(MSG* msg, int code);

    // Input.
    int16_t keyState(int vk) const;
    // Whether the Alt just let go was pressed with no other key or button
    // between, the keyboard's way into the menus; told once.
    bool takeAltTap() { return std::exchange(altTapped_, false); }
    // The Alt down now leaves the menus: its release is no way in.
    void forgetAltTap() { altAlone_ = altTapped_ = false; }
    // The mouse at a point of the screen; on a host with desktop windows,
    // over the desktop window it names.
    void mouseEvent(UINT message, int x, int y, HWND hostWindow = 0);
    bool enableTextInput(bool enable);

    // Registered messages.
    UINT registerMessage(const std::string& name);

private:
    void handleHostEvent(const HostEvent& e);
    void displayChanged(int width, int height);
    void keyEvent(WORD vk, bool down);
    void keyHeld(WORD vk);
    void postInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool findPaint(HWND hwnd, MSG* msg);
    bool matches(const MSG& m, HWND filter, UINT filterMin, UINT filterMax) const;
    void pollHost();
    void waitHost(std::optional<uint64_t> deadline);
    std::optional<uint64_t> nextTimerDue() const;
    WORD mouseKeyFlags() const;

    Parts& parts_;
    std::deque<MSG> posted_;
    std::deque<MSG> input_;
    std::optional<int> quit_;
    bool ended_ = false;
    std::vector<Timer> timers_;
    std::vector<HOOKPROC> filters_;  // most recent first
    uint8_t keys_[256] = {};
    WORD typingKey_ = 0;      // the key last pressed, while it is down
    bool altAlone_ = false;   // Alt is down, and nothing else has been pressed since
    bool altTapped_ = false;  // Alt was let go so
    HWND typingTarget_ = 0;   // the window that got it
    std::map<std::string, UINT> registered_;
    UINT nextRegistered_ = 0xC000;
    bool textInput_ = true;
    HWND lastClick_ = 0;      // the window of the last left press, for double clicks
    HWND pointerWindow_ = 0;  // the desktop window the host last saw the pointer in
    uint64_t lastClickTime_ = 0;
    POINT lastClickPos_{0, 0};
};

}  // namespace layer::user
