// The backend the layer runs on: a real SDL window or the headless host with
// its virtual clock, in-memory screen and scripted input. The layer above
// sees only this interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gdi/surface.h"
#include "platform/types.h"

namespace layer {

enum class MouseButton { Left, Right, Middle };

struct HostEvent {
    enum class Type {
        MouseMove,   // x, y: the pointer's new screen position
        ButtonDown,  // button at x, y
        ButtonUp,
        KeyDown,     // vk
        KeyUp,
        Text,        // text: typed characters, UTF-8
        Close,       // the user closed the host window
        FocusLost,   // another program took the keyboard
        FocusGained,
        End,         // the run is over (the host is shutting down)
    };
    Type type = Type::End;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    WORD vk = 0;
    std::string text;
};

class Host {
public:
    virtual ~Host() = default;

    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;

    // Milliseconds since the host started.
    virtual uint64_t now() = 0;

    // Seconds since 1970, as the run-time library's time() gives them.
    virtual int64_t calendarTime() = 0;

    // Blocks until the next input event or until the deadline (milliseconds
    // since start; none: no deadline). Nothing when the deadline came first.
    virtual std::optional<HostEvent> wait(std::optional<uint64_t> deadline) = 0;

    // The layer's composed screen; dirty is the part that changed.
    virtual void present(const Surface& screen, const Rect& dirty) = 0;

    // Where the pointer is when the run starts.
    virtual void initialCursor(int* x, int* y) const = 0;
    virtual void setCursorVisible(bool visible) = 0;
    virtual void warpCursor(int x, int y) = 0;

    // Text input through the host's input method, on or off.
    virtual void setTextInput(bool enabled) = 0;

    // Background music: files played looped, one at a time, at a volume of
    // 0 (silent) to kFullVolume.
    static constexpr int kFullVolume = 100;
    // Whether an audio device can be opened now.
    virtual bool soundAvailable() = 0;
    // Loads a music file; 0 when there is no audio device or the file
    // cannot be played.
    virtual int openMusic(const std::string& hostPath) = 0;
    virtual void setMusicVolume(int volume) = 0;
    // Plays the music looped, in place of any other; false when it cannot.
    virtual bool playMusic(int music) = 0;
    virtual void stopMusic() = 0;
    // Frees the music, which stops if it plays. Unknown ones are ignored.
    virtual void closeMusic(int music) = 0;
};

}  // namespace layer
