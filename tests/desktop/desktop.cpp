/*
 * Runs a private Xvfb and drives it over Xlib, so a test can start programs on it, wait for what
 * they show, and read back pixels, windows, focus and cursor. Process owns one child from spawn to
 * collection; XServer keeps two of them, the X server and an optional window manager, beside its
 * own client connection, while Petal starts the program under test with an environment built
 * around that display. Requests are followed by XSync so the server has handled them on return,
 * and waiting for other programs goes through WaitUntil. If the server never came up, display_
 * stays unopened and the XServer queries answer with an empty result.
 */
#include "tests/desktop/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace desktop_test {

namespace {

// A file that cannot be opened reads as an empty string, so a log not yet written is no error.
// Binary mode keeps the CR LF of the settings files intact for exact comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A window that went away under a request is the test's to notice, not a
// reason for Xlib to end the test process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Folds both ways to end into one number, as a shell does: exit(1) gives 1, death by SIGKILL (9)
// gives 137. A program that itself exits with 137 cannot be told apart from a killed one.
int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

// argv must hold at least the program's name, which is looked up along PATH. If the spawn fails,
// pid_ and pidfd_ keep their initial values and the other methods treat the object as having no
// process.
Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
                 const ProcessOptions& options) {
    // The spawn call wants arrays of mutable char pointers ended by a null. They point into these
    // copies, which therefore must neither change nor go away before the spawn returns.
    std::vector<std::string> args = argv;
    std::vector<char*> a;
    for (std::string& s : args) a.push_back(s.data());
    a.push_back(nullptr);
    std::vector<std::string> vars = env;
    std::vector<char*> e;
    for (std::string& s : vars) e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Appending matters where several processes share a log in turn, as the tools started by
    // XServer::run do: each adds to the end instead of writing over the one before.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Standard error shares the open file of standard output, so both land in the log in the order
    // they were written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The copy at descriptor 3 survives the exec even when the original is marked close-on-exec.
    if (options.passFd) posix_spawn_file_actions_adddup2(&actions, *options.passFd, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A blocked signal mask is inherited through exec, so SIGTERM and SIGINT stay pending until
    // the program unblocks them. SIGKILL cannot be blocked, so reap() still ends such a process.
    if (options.holdEndSignals) {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGTERM);
        sigaddset(&held, SIGINT);
        posix_spawnattr_setsigmask(&attributes, &held);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, a[0], &actions, &attributes, a.data(), e.data()) == 0) {
        pid_ = pid;
        // On a kernel without this call the result is -1, and waitExit() falls back to a plain
        // waitpid.
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() { reap(); }

// The assignment reaps the target first, so the members' initial values must already stand for no
// process when it runs.
Process::Process(Process&& other) noexcept { *this = std::move(other); }

// The process held so far is killed and collected before the other is taken over. The source is
// left empty, so its destructor does not touch the process that moved; assigning Process() is thus
// the way to end one early.
Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        reap();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

// Kills a process that is still uncollected and waits for it, so no zombie remains. Once status_
// is set the pid has been given back to the system and may belong to a stranger, hence no kill
// then. The object ends up empty and can be reaped again without effect.
void Process::reap() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int raw = 0;
        waitpid(pid_, &raw, 0);
    }
    if (pidfd_ >= 0) close(pidfd_);
    pid_ = -1;
    pidfd_ = -1;
    status_.reset();
}

// An ended but uncollected child still keeps its pid, so up to the moment status_ is set the
// number cannot mean another process.
void Process::signal(int sig) const {
    if (pid_ > 0 && !status_) kill(pid_, sig);
}

// Gives the status once the process has ended, and the same one on later calls. An empty result
// means that none was started or that it did not end in time; in the latter case the process runs
// on and can be waited for again.
std::optional<int> Process::waitExit(int timeoutMs) {
    if (pid_ <= 0 || status_) return status_;
    // The process descriptor becomes readable the moment the process ends.
    pollfd fd{pidfd_, POLLIN, 0};
    if (pidfd_ >= 0 && poll(&fd, 1, timeoutMs) <= 0) return std::nullopt;
    int raw = 0;
    // With a process descriptor the poll has already seen the end, so WNOHANG suffices. Without
    // one this call blocks until the process ends, whatever the timeout.
    if (waitpid(pid_, &raw, pidfd_ >= 0 ? WNOHANG : 0) != pid_) return std::nullopt;
    status_ = ExitStatus(raw);
    return status_;
}

// The test's own environment with the overrides in place of variables of the same name. Two
// overrides of one name are both kept, so callers have to avoid such pairs.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        std::string var = *p;
        // The '=' is kept in the name so that only whole names match: an override "HOME=/tmp"
        // replaces "HOME=/root" but leaves "HOMEPAGE=x" alone.
        std::string name = var.substr(0, var.find('=') + 1);
        bool replaced = false;
        for (const std::string& o : overrides) replaced = replaced || o.compare(0, name.size(), name) == 0;
        if (!replaced) env.push_back(var);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// The monotonic clock does not jump when the time of day is set, so deadlines hold. For example, 2
// s and 345678901 ns give 2345.
int64_t NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The condition is tried before the deadline is looked at, so it runs at least once even with a
// timeout of 0, and once more after the last pause. A condition that itself blocks can overrun the
// timeout.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    int64_t end = NowMs() + timeoutMs;
    for (;;) {
        if (done()) return true;
        if (NowMs() >= end) return false;
        poll(nullptr, 0, 5);  // the poll's period, not a wait for anything
    }
}

// grab() clears the top byte of each pixel, so the colour has to be given as 0xRRGGBB with nothing
// above it.
size_t Screenshot::count(uint32_t colour) const {
    size_t n = 0;
    for (uint32_t p : pixels) n += p == colour;
    return n;
}

XServer::XServer(const petal_test::ScratchDir& dir, int width, int height, bool sharedMemory,
                 const std::vector<std::string>& more)
    : dir_(dir), width_(width), height_(height) {
    int fds[2];
    // Close-on-exec keeps both ends out of the programs started; Xvfb gets the write end only
    // through the copy made at descriptor 3.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb picks a free display and writes its number to descriptor 3 once it accepts clients.
    ProcessOptions options;
    options.passFd = fds[1];
    // Without -noreset the server would reset itself, dropping the root's colour among other
    // things, whenever its last client disconnects.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    if (!sharedMemory) argv.insert(argv.end(), {"-extension", "MIT-SHM"});
    argv.insert(argv.end(), more.begin(), more.end());
    xvfb_ = Process(argv, Environment({}), (dir / "xvfb.log").string(), options);
    // The test's own write end has to go: while it is open, the read below would never see the end
    // of the pipe if Xvfb died early.
    close(fds[1]);
    std::string number;
    int64_t end = NowMs() + kTimeoutMs;
    // The number may arrive in pieces, so reading goes on up to the newline. One deadline covers
    // all the rounds, since the time left is worked out anew in each.
    while (xvfb_.started() && number.find('\n') == std::string::npos) {
        int64_t left = end - NowMs();
        pollfd fd{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) break;
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return;
    // "99\n" becomes ":99", the form in which clients take a display's name.
    name_ = ":" + number.substr(0, number.find('\n'));
    // Windows come and go while the tests look at them: a window gone between
    // two requests is an answer, not the end of the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    display_ = XOpenDisplay(name_.c_str());
    // Xlib has one error handler for the whole process, so this also covers the connections of
    // KeyboardHolder and KeyRecorder.
    XSetErrorHandler(IgnoreXError);
}

// A connection of its own makes this a separate client to the server. A grab is refused only to
// other clients, so one made over the XServer's connection would not show up in inputHeld().
KeyboardHolder::KeyboardHolder(const XServer& x) : display_(XOpenDisplay(x.name().c_str())) {}

KeyboardHolder::~KeyboardHolder() {
    if (display_) XCloseDisplay(display_);
}

// Makes a single attempt: false when another client already has the keyboard.
bool KeyboardHolder::hold() const {
    return display_ && XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync,
                                     CurrentTime) == GrabSuccess;
}

// The sync makes sure the release has taken effect on return, not merely been queued.
void KeyboardHolder::letGo() const {
    if (!display_) return;
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
}

// The window covers the screen at the size the server was started with and stays unmapped until
// show(). Override-redirect keeps a window manager from framing or moving it.
KeyRecorder::KeyRecorder(const XServer& x, uint32_t colour) : display_(XOpenDisplay(x.name().c_str())) {
    if (!display_) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    attributes.event_mask = KeyPressMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(x.width()),
                            static_cast<unsigned>(x.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XSync(display_, False);
}

KeyRecorder::~KeyRecorder() {
    if (display_) XCloseDisplay(display_);
}

void KeyRecorder::show() const {
    if (!display_) return;
    XMapRaised(display_, window_);
    XSync(display_, False);
    // Only a viewable window can take the focus; for an unmapped one the server reports an error,
    // which the handler swallows, and the focus stays put.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
}

// Returns the running total since the window was made, not the presses since the last call. The
// sync first brings in events the server has already sent.
int KeyRecorder::keysReceived() {
    if (!display_) return 0;
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        keys_ += e.type == KeyPress;
    }
    return keys_;
}

// The window manager is ended while its server still runs, and the server last.
XServer::~XServer() {
    if (display_) XCloseDisplay(display_);
    wm_ = Process();
    xvfb_ = Process();
}

std::string XServer::log() const {
    return ReadFile((dir_ / "xvfb.log").string()) + ReadFile((dir_ / "wm.log").string());
}

bool XServer::startWindowManager() {
    if (!display_) return false;
    wm_ = Process({"openbox", "--sm-disable"}, Environment({"DISPLAY=" + name_, "HOME=" + dir_.path().string()}),
                  (dir_ / "wm.log").string());
    // Ready is when it manages a window: its frame takes a probe window in.
    // A map request that comes while it is still starting up can go
    // unanswered, so the probe asks again until it is framed.
    Window root = DefaultRootWindow(display_);
    // The probe starts as a direct child of the root. A reparenting window manager puts a frame
    // between them, which shows as a parent other than the root.
    Window probe = XCreateSimpleWindow(display_, root, 0, 0, 16, 16, 0, 0, 0);
    int64_t askedAt = 0;
    bool framed = WaitUntil([&] {
        // askedAt begins at 0, so the first round maps the probe at once; later rounds repeat the
        // request after more than 200 ms.
        if (NowMs() - askedAt > 200) {
            XMapWindow(display_, probe);
            XSync(display_, False);
            askedAt = NowMs();
        }
        Window r, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, probe, &r, &parent, &children, &count)) return false;
        if (children) XFree(children);
        return parent != root;
    });
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return framed;
}

// Returns once the window manager has worked through the events queued before this request. It
// leaves the number of desktops at 4 or 5.
bool XServer::syncWindowManager() const {
    if (!display_) return false;
    // The number of desktops, changed between two values: the window manager
    // sets the root's property once it comes to the request.
    Window root = DefaultRootWindow(display_);
    Atom desktops = XInternAtom(display_, "_NET_NUMBER_OF_DESKTOPS", False);
    auto number = [&]() -> long {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long n = -1;
        // Xlib hands out 32-bit property items as an array of long, eight bytes each on a 64-bit
        // system, so the value is read as a long and not as a 32-bit integer.
        if (XGetWindowProperty(display_, root, desktops, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && count == 1 && format == 32)
            n = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        return n;
    };
    // The value asked for must differ from the present one, or the wait would succeed at once.
    // From 4 it goes to 5; from 5, or from the -1 of a missing property, to 4.
    long wanted = number() == 4 ? 5 : 4;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = root;
    e.xclient.message_type = desktops;
    e.xclient.format = 32;
    e.xclient.data.l[0] = wanted;
    // A window manager selects for these masks on the root, which is how the message reaches it.
    XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(display_, False);
    return WaitUntil([&] { return number() == wanted; });
}

// Pixels are stored row by row as 0xRRGGBB, (x, y) at y * width + x. On failure the screenshot
// stays empty.
Screenshot XServer::grab() const {
    Screenshot s;
    if (!display_) return s;
    // The screen as large as it is now.
    XWindowAttributes root;
    if (!XGetWindowAttributes(display_, DefaultRootWindow(display_), &root)) return s;
    // An image of the root includes the windows visible on it, but not the mouse cursor.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(root.width),
                              static_cast<unsigned>(root.height), AllPlanes, ZPixmap);
    if (!image) return s;
    s.width = root.width;
    s.height = root.height;
    s.pixels.resize(static_cast<size_t>(s.width) * s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.pixels[static_cast<size_t>(y) * s.width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return s;
}

// A failed read, such as a point off the screen, gives 0 and cannot be told from black.
uint32_t XServer::pixel(int x, int y) const {
    if (!display_) return 0;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

void XServer::setRootColour(uint32_t colour) const {
    if (!display_) return;
    XSetWindowBackground(display_, DefaultRootWindow(display_), colour);
    // Setting the background alone repaints nothing; clearing draws it where the root is visible.
    XClearWindow(display_, DefaultRootWindow(display_));
    XSync(display_, False);
}

// The attributes give a position relative to the parent, which may be a window manager's frame, so
// the origin is translated to the root. A client at (4, 20) in a frame whose origin is (100, 50)
// yields (104, 70). Size and position leave the frame out.
std::optional<Box> XServer::box(unsigned long window) const {
    XWindowAttributes attributes;
    if (!display_ || !XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    int x = 0;
    int y = 0;
    Window child;
    if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return std::nullopt;
    return Box{x, y, attributes.width, attributes.height};
}

// The answer can also be None (0) or PointerRoot (1), which are not windows.
unsigned long XServer::focused() const {
    if (!display_) return 0;
    Window w = 0;
    int revert = 0;
    XGetInputFocus(display_, &w, &revert);
    return w;
}

// Finds out by trying to grab both devices and releasing at once whatever it got. True only if
// other clients hold keyboard and pointer alike.
bool XServer::inputHeld() const {
    if (!display_) return false;
    Window root = DefaultRootWindow(display_);
    const int keyboard = XGrabKeyboard(display_, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer = XGrabPointer(display_, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (keyboard == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
    if (pointer == GrabSuccess) XUngrabPointer(display_, CurrentTime);
    XSync(display_, False);
    return keyboard == AlreadyGrabbed && pointer == AlreadyGrabbed;
}

// Finds viewable windows whose WM_NAME equals the title exactly, parents before their children.
std::vector<unsigned long> XServer::windowsNamed(const std::string& title) const {
    std::vector<unsigned long> found;
    if (!display_) return found;
    // Walk the whole tree: a window manager reparents each window into its frame.
    std::function<void(Window)> walk = [&](Window w) {
        Window root, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // An unmapped window hides all below it, so its subtree is skipped too; so is a window
            // that vanished since the query.
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) && name) {
                if (title == name) found.push_back(children[i]);
                XFree(name);
            }
            walk(children[i]);
        }
        if (children) XFree(children);
    };
    walk(DefaultRootWindow(display_));
    return found;
}

CursorImage XServer::cursor() const {
    CursorImage c;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    // The XFixes protocol requires a client to state its version before it makes other requests.
    if (!display_ || !XFixesQueryExtension(display_, &event, &error) || !XFixesQueryVersion(display_, &major, &minor))
        return c;
    XFixesCursorImage* image = XFixesGetCursorImage(display_);
    if (!image) return c;
    c.width = image->width;
    c.height = image->height;
    c.hotX = image->xhot;
    c.hotY = image->yhot;
    // The library keeps each 32-bit ARGB pixel in an unsigned long, so they are narrowed one by
    // one instead of copied as a block.
    for (int i = 0; i < c.width * c.height; ++i) c.pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
    XFree(image);
    return c;
}

std::vector<unsigned long> XServer::popups() const {
    std::vector<unsigned long> found;
    if (!display_) return found;
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return found;
    // The server lists children from bottom to top, so walking backwards puts the topmost popup
    // first. The test comes before the decrement: 3 children give 2, 1, 0, and none skips the
    // loop. Direct children suffice, as window managers do not reparent override-redirect windows.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.override_redirect)
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

// Asks as a window manager's close button does: the program gets the message and decides for
// itself, so the window may still be there on return.
void XServer::closeWindow(unsigned long window) const {
    if (!display_) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(display_, window, False, NoEventMask, &e);
    XSync(display_, False);
}

// The window belongs to this connection and goes away with it. Under a window manager the mapping
// is only requested here, so it may not be viewable yet on return.
unsigned long XServer::createWindow(int width, int height, int x, int y) const {
    if (!display_) return 0;
    Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display_, w);
    XSync(display_, False);
    return w;
}

void XServer::resizeWindow(unsigned long window, int width, int height) const {
    if (!display_) return;
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void XServer::destroyWindow(unsigned long window) const {
    if (!display_) return;
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

// Gives -1 if the tool could not start or did not end in time; in the second case the Process
// destructor kills it on the way out.
int XServer::run(const std::vector<std::string>& argv) const {
    Process p(argv, Environment({"DISPLAY=" + name_}), (dir_ / "tools.log").string());
    std::optional<int> status = p.waitExit();
    return status ? *status : -1;
}

int XServer::xdotool(const std::string& command, const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"xdotool", command};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

Petal::Petal(const XServer& x, const petal_test::ScratchDir& dir, const std::string& commandLine,
             const std::vector<std::string>& env, const ProcessOptions& options)
    : dir_(dir), logName_("petal.log") {
    // Each petal a test starts writes a log of its own.
    for (int n = 2; std::filesystem::exists(dir / logName_); ++n) logName_ = "petal-" + std::to_string(n) + ".log";
    std::filesystem::create_directories(dir / "windows");
    std::filesystem::create_directories(dir / "pics");
    std::filesystem::create_directories(dir / "run");
    // SDL loads libdbus, which keeps one allocation to the end; nothing else may leak.
    std::string lsan = "suppressions=" PETAL_LSAN_SUPPRESSIONS;
    // Options from the environment are kept and the suppressions appended: "verbosity=1" becomes
    // "verbosity=1:suppressions=...".
    if (const char* given = std::getenv("LSAN_OPTIONS"); given && *given) lsan = std::string(given) + ":" + lsan;
    std::vector<std::string> vars{"DISPLAY=" + x.name(),
                                  "PETAL_WINDIR=" + (dir / "windows").string(),
                                  "PETAL_DRIVES=D=" + (dir / "pics").string(),
                                  "XDG_RUNTIME_DIR=" + (dir / "run").string(),
                                  "HOME=" + dir.path().string(),
                                  "LSAN_OPTIONS=" + lsan};
    // The dialogs' scale is the test's to choose, never the environment's.
    if (std::none_of(env.begin(), env.end(), [](const std::string& v) { return v.starts_with("PETAL_SCALE="); }))
        vars.push_back("PETAL_SCALE=");
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<std::string> argv{PETAL_EXE};
    std::istringstream words(commandLine);
    // Splits at whitespace without any quoting, so one argument cannot contain a space; an empty
    // command line adds none.
    for (std::string word; words >> word;) argv.push_back(word);
    process_ = Process(argv, Environment(vars), (dir / logName_).string(), options);
}

// Reads the file afresh each time, so it also serves while the program is still running.
std::string Petal::log() const { return ReadFile((dir_ / logName_).string()); }

// For {"RED.BMP"} the count is 1 and the one entry, numbered from 1, names D:\RED.BMP; D is the
// drive that Petal's constructor assigns to the pics directory. Lines end in CR LF.
std::string SaverIni(const std::vector<std::string>& pictures, bool passwordProtected) {
    std::string ini = "[Screen Saver.ペタリナ]\r\n総数=" + std::to_string(pictures.size()) + "\r\n";
    for (size_t i = 0; i < pictures.size(); ++i)
        ini += "組み合わせ" + std::to_string(i + 1) + "=D:\\" + pictures[i] + ",スタンダード\r\n";
    ini += std::string("PWProtected=") + (passwordProtected ? "1" : "0") + "\r\n";
    return ini;
}

}  // namespace desktop_test
