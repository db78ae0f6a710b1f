// The desktop host on a real X server: a private Xvfb on a free display,
// optionally openbox on it, petal started there with its own settings, input
// through xdotool (XTEST, as a keyboard would give it) and the screen read
// back. Every wait polls the state it waits for under one generous overall
// limit and fails the test when the limit passes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/sim.h"

struct _XDisplay;

namespace desktop_test {

// Long enough for a sanitized build on a loaded machine; only a fault waits it out.
inline constexpr int kTimeoutMs = 30000;

struct ProcessOptions {
    std::optional<int> passFd;    // handed to the child as its descriptor 3
    bool holdEndSignals = false;  // SIGTERM and SIGINT blocked in the child until it takes them
};

// A child process of the test; killed and reaped at the end if still alive.
class Process {
public:
    Process() = default;
    // Starts argv[0] (a path, or a name looked up in PATH) with the environment
    // given, standard input from /dev/null and both outputs into log.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
            const ProcessOptions& options = {});
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int sig) const;
    // Waits until the process has ended, at most timeoutMs. Its exit status (a
    // signal's death as 128 + the signal), or nothing if it still runs.
    std::optional<int> waitExit(int timeoutMs = kTimeoutMs);

private:
    void reap();
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
};

// The environment of this process with the variables given put in or replaced.
std::vector<std::string> Environment(const std::vector<std::string>& overrides);

// Calls done() until it gives true, at most timeoutMs; true when it did.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kTimeoutMs);

// Milliseconds on the monotonic clock.
int64_t NowMs();

// The root window's pixels, as 0x00RRGGBB.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // How many pixels have the colour.
    size_t count(uint32_t colour) const;
};

// Where a window is on the screen and how big it is.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Box&) const = default;
};

// The pointer's cursor as the server shows it: premultiplied 0xAARRGGBB.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const CursorImage&) const = default;
};

// Xvfb on a display of its own choosing, with a connection of ours to read it;
// without shared memory, clients send all their pixels through the connection.
// More arguments for Xvfb (more screens, +xinerama, -dpi) follow the first screen's.
class XServer {
public:
    explicit XServer(const petal_test::ScratchDir& dir, int width = 640, int height = 480, bool sharedMemory = true,
                     const std::vector<std::string>& more = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }  // ":N"
    int width() const { return width_; }
    int height() const { return height_; }
    std::string log() const;

    // Starts openbox and waits until it manages the screen.
    bool startWindowManager();
    // Waits until the window manager has handled what came to it so far (a
    // key it takes, as Alt+F4): it answers a request that comes after.
    bool syncWindowManager() const;

    // The whole screen, at the size it has now.
    Screenshot grab() const;
    uint32_t pixel(int x, int y) const;
    // Paints the root window in one colour, so that a window shows against it.
    void setRootColour(uint32_t colour) const;

    // The viewable top-level windows whose title is title (the window
    // manager's frames looked through).
    std::vector<unsigned long> windowsNamed(const std::string& title) const;
    // The viewable windows the window manager leaves alone (menus, dropped
    // lists), topmost first.
    std::vector<unsigned long> popups() const;
    // The window's place on the screen; nothing once it is gone.
    std::optional<Box> box(unsigned long window) const;
    // The window that has the keyboard.
    unsigned long focused() const;
    // Whether another program holds both the keyboard and the pointer: this
    // connection can take neither (what it takes it lets go at once).
    bool inputHeld() const;
    // The cursor shown now (through XFixes).
    CursorImage cursor() const;

    // What a window manager sends for its close button or Alt+F4: the
    // WM_DELETE_WINDOW message, through to the server before this returns.
    void closeWindow(unsigned long window) const;

    // A plain window of ours, mapped at x, y (the kind a screen saver daemon
    // hands its modules, or its settings program for a preview); resized
    // and destroyed on request.
    unsigned long createWindow(int width, int height, int x = 0, int y = 0) const;
    void resizeWindow(unsigned long window, int width, int height) const;
    void destroyWindow(unsigned long window) const;

    // Runs an X tool (xdotool, xprop ...) on this display to its end; its exit status.
    int run(const std::vector<std::string>& argv) const;
    // xdotool key NAME ...: a press and release of each, as a keyboard gives them.
    int key(const std::vector<std::string>& names) const { return xdotool("key", names); }
    int xdotool(const std::string& command, const std::vector<std::string>& args) const;

private:
    const petal_test::ScratchDir& dir_;
    int width_;
    int height_;
    std::string name_;
    Process xvfb_;
    Process wm_;
    _XDisplay* display_ = nullptr;
};

// Another program on the server, on a connection of its own, that holds the
// keyboard as an open menu or a grab of its own does.
class KeyboardHolder {
public:
    explicit KeyboardHolder(const XServer& x);
    ~KeyboardHolder();
    KeyboardHolder(const KeyboardHolder&) = delete;
    KeyboardHolder& operator=(const KeyboardHolder&) = delete;

    // Takes the keyboard, through to the server; false when another program has it.
    bool hold() const;
    void letGo() const;

private:
    _XDisplay* display_ = nullptr;
};

// Another program's window on a connection of its own, that nothing
// manages, in one colour: shown, it covers the screen and takes the
// keyboard's focus, and it records the keys that reach it.
class KeyRecorder {
public:
    KeyRecorder(const XServer& x, uint32_t colour);
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    // Maps it over every window, gives it the focus, through to the server.
    void show() const;
    // The key presses that reached it so far.
    int keysReceived();

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int keys_ = 0;
};

// petal on the server, with settings, pictures and lock of its own in dir:
// windows/ is its Windows directory, drive D: is pics/. The command line is
// split at its blanks, as a shell splits it. Each writes a log of its own.
class Petal {
public:
    Petal(const XServer& x, const petal_test::ScratchDir& dir, const std::string& commandLine,
          const std::vector<std::string>& env = {}, const ProcessOptions& options = {});
    Process& process() { return process_; }
    std::string log() const;

private:
    const petal_test::ScratchDir& dir_;
    std::string logName_;
    Process process_;
};

// A CONTROL.INI whose saver shows the pictures given (names on drive D:),
// each with the effect given by its stored name.
std::string SaverIni(const std::vector<std::string>& pictures, bool passwordProtected = false);

}  // namespace desktop_test
