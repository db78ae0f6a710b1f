// The backend the layer runs on: a real SDL window or the headless host with
// its virtual clock, in-memory screen and scripted input. The layer above
// sees only this interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/host/sound_device.h"
#include "platform/types.h"

namespace layer {

enum class MouseButton { Left, Right, Middle };

struct HostEvent {
    enum class Type {
        MouseMove,   // x, y: the pointer's new screen position
        ButtonDown,  // button at x, y
        ButtonUp,
        KeyDown,  // vk
        KeyUp,
        Text,       // text: typed characters, UTF-8
        Close,      // the user closed the host window
        FocusLost,  // another program took the keyboard
        FocusGained,
        Moved,           // the desktop moved the window to x, y (hosts with desktop windows)
        DisplayChanged,  // the screen is now x wide and y high
        End,             // the run is over (the host is shutting down)
    };
    Type type = Type::End;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    WORD vk = 0;
    std::string text;
    // KeyDown: the key was already down when the keyboard came to the
    // program, as the desktop tells it then; found held, not pressed.
    bool held = false;
    // The desktop window the event came from (hosts with desktop windows;
    // 0 otherwise). Mouse positions are in screen coordinates all the same.
    HWND window = 0;
};

// A top-level window of the program shown as a desktop window of its own.
struct DesktopWindow {
    enum class Kind {
        Framed,  // dialogs, message boxes, the help viewer: the layer draws their frame
        Popup,   // a drop-down list: above the others, never managed nor activated by the desktop
    };
    HWND hwnd = 0;
    HWND owner = 0;  // stays below this one; 0 for none
    Kind kind = Kind::Framed;
    Rect rect;          // screen coordinates
    std::string title;  // UTF-8, for the desktop's task list
};

// The mouse cursor's look: one of the system's own, or a picture of the
// program's with its hot spot. A picture's id names it: the same id is
// always the same picture, so a host may keep what it made of it.
struct CursorLook {
    enum class Kind { Arrow, IBeam, Wait, Picture };
    Kind kind = Kind::Arrow;
    int id = 0;
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row from the top
    bool operator==(const CursorLook&) const = default;
};

// Its background music is the SoundDevice part.
class Host : public SoundDevice {
public:
    virtual ~Host() = default;

    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // Each monitor's rectangle, in screen coordinates, the first the
    // primary; none where the host knows of no monitor but the screen.
    virtual std::vector<Rect> monitors() const { return {}; }

    // Milliseconds since the host started.
    virtual uint64_t now() = 0;

    // Seconds since 1970, as the run-time library's time() gives them.
    virtual int64_t calendarTime() = 0;

    // Blocks until the next input event or until the deadline (milliseconds
    // since start; none: no deadline). Nothing when the deadline came first.
    virtual std::optional<HostEvent> wait(std::optional<uint64_t> deadline) = 0;

    // Shows the parts of the screen that changed. The pixels are the whole
    // screen: the layer's composed one, or the surface of the one window
    // that covers the screen, shown as it is.
    virtual void present(const Surface& pixels, const std::vector<Rect>& changed) = 0;
    // Memory of the screen's size that the host shows as it is: a window
    // that covers the screen may draw straight into it, and present() of
    // it copies nothing. Null where there is none.
    virtual uint32_t* screenMemory() { return nullptr; }
    // True once after the host lost what it showed (an exposure, a window
    // of a new size): the whole screen is presented again.
    virtual bool screenLost() { return false; }

    // Where the pointer is when the run starts.
    virtual void initialCursor(int* x, int* y) const = 0;
    virtual void setCursorVisible(bool visible) = 0;
    virtual void setCursorLook(const CursorLook& /*shape*/) {}
    virtual void warpCursor(int x, int y) = 0;

    // Text input through the host's input method, on or off.
    virtual void setTextInput(bool enabled) = 0;

    // Hosts that show each top-level window of the program as a desktop
    // window of its own say so; the layer then hands them every window's
    // pixels below instead of composing a screen.
    virtual bool desktopWindows() const { return false; }
    virtual void createWindow(const DesktopWindow& /*window*/) {}
    virtual void destroyWindow(HWND /*hwnd*/) {}
    virtual void showWindow(HWND /*hwnd*/, bool /*visible*/) {}
    virtual void moveWindow(HWND /*hwnd*/, const Rect& /*screenRect*/) {}
    virtual void setWindowTitle(HWND /*hwnd*/, const std::string& /*title*/) {}
    // Brings the window to the front and gives it the keyboard.
    virtual void activateWindow(HWND /*hwnd*/) {}
    // The window's pixels, its frame included; dirty is the part that changed.
    virtual void presentWindow(HWND /*hwnd*/, const Surface& /*pixels*/, const Rect& /*dirty*/) {}
};

}  // namespace layer
