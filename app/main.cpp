// petal: picks the host, runs the program's entry procedure, returns its code.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/instance_lock.h"
#include "app/settings_command.h"
#include "platform/host/headless_host.h"
#include "platform/host/sdl_host.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"
#include "platform/loader.h"
#include "resources/resources.h"
#include "shell/entry.h"

namespace {

const char kUsage[] =
    "usage: petal [/s [--root | --window-id ID] | /c]\n"
    "       petal --list | --add [--effect NAME | --auto] PATH... | --add-music FILE NAME | --remove N\n"
    "  /s, -s, s        run the screen saver\n"
    "    --root         draw into the root window (or the one XSCREENSAVER_WINDOW names)\n"
    "    --window-id ID draw into the X window ID (decimal or 0x hex); also -root, -window-id\n"
    "  /c, -c, c        open the configuration dialog\n"
    "  anything else    open the configuration dialog too\n"
    "  --help, -h, -?   show this and end\n"
    "Settings from the command line, without a display:\n"
    "  --list           print the picture list and the music list\n"
    "  --add PATH...    add picture files, and every picture below a directory, in name\n"
    "                   order, up to 500 pictures in the list\n"
    "    --effect NAME  each with this effect: blind, wink, staircase, scroll, standard,\n"
    "                   or its Japanese name\n"
    "    --auto         each with a random effect unlike the one before it (the default)\n"
    "  --add-music FILE NAME  add a music file, shown as NAME\n"
    "  --remove N       remove picture N; those after it move up one\n"
    "  Status 1 when not all was done, with the reason on standard error.\n"
    "Settings: CONTROL.INI in $PETAL_WINDIR, else $XDG_CONFIG_HOME/petal, else ~/.config/petal.\n"
    "Drives: a line such as D=/home/me/pictures in CONTROL.INI's [petal] section;\n"
    "  PETAL_DRIVES=\"D=/home/me/pictures;E=/media/cdrom\" for one run. See petal(1).\n";

bool AsksForHelp(int argc, char** argv) {
    if (argc != 2) return false;
    const std::string a = argv[1];
    return a == "--help" || a == "-h" || a == "-?";
}

// Another petal of the same user on the same display holds the lock while
// it runs. The lock stays held for the life of the process.
bool AnotherInstanceRuns() {
    static petal::InstanceLock lock =
        petal::AcquireInstanceLock(std::getenv("XDG_RUNTIME_DIR"), "/tmp", std::getenv("DISPLAY"));
    if (lock.state == petal::InstanceLock::State::Untrusted)
        std::fprintf(stderr, "petal: %s; running without the single-instance check\n", lock.why.c_str());
    return lock.state == petal::InstanceLock::State::HeldByAnother;
}

// A window id as screen-saver programs give one: decimal, or hex after 0x.
std::optional<unsigned long> WindowId(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    unsigned long id = 0;
    auto [end, fault] = std::from_chars(first, last, id, hex ? 16 : 10);
    // An X resource id has its top three bits clear; 0 is no window.
    if (first == last || end != last || fault != std::errc() || id == 0 || id > 0x1FFFFFFF) return std::nullopt;
    return id;
}

// Where the saver draws, by the options that follow its switch, as the
// screen-saver programs of the desktop give them: --window-id ID into that
// window (a settings program's preview); --root into the root window, or
// the daemon's window that stands for it; otherwise the daemon's window
// when one is given (an XScreenSaver module), else a window of our own
// over the whole display (nothing). Any other option is some host's own and
// is left alone. False, with the reason, for a window id that is none.
bool WindowToDrawInto(const std::vector<std::string>& options, std::optional<unsigned long>* window, std::string* why) {
    bool root = false;
    for (size_t i = 0; i < options.size(); ++i) {
        const std::string& o = options[i];
        if (o == "-root" || o == "--root") root = true;
        if (o != "-window-id" && o != "--window-id") continue;
        if (i + 1 == options.size()) {
            *why = o + " needs a window id";
            return false;
        }
        *window = WindowId(options[++i]);
        if (!*window) {
            *why = o + ": " + options[i] + " is not a window id";
            return false;
        }
        return true;
    }
    const char* daemon = std::getenv("XSCREENSAVER_WINDOW");
    if (daemon && *daemon) {
        *window = WindowId(daemon);
        if (!*window) *why = std::string("XSCREENSAVER_WINDOW: ") + daemon + " is not a window id";
        return window->has_value();
    }
    if (root) *window = layer::SdlHost::kRootWindow;
    return true;
}

// The words of a command line, between blanks.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = line.find_first_of(" \t", at);
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The drive map kept in the settings, then PETAL_DRIVES over it for this
// run ("D=/home/me/pictures:HOLIDAY;E=/media/cd"), then the working
// directory as the current drive and directory.
void MapDrives() {
    for (const std::string& item : layer::dos::MapDrivesFromSettings())
        std::fprintf(stderr, "petal: %s [%s]: cannot map %s\n", layer::dos::kDriveMapFile, layer::dos::kDriveMapSection,
                     item.c_str());
    if (const char* drives = std::getenv("PETAL_DRIVES"))
        for (const std::string& item : layer::dos::MapDriveList(drives))
            std::fprintf(stderr, "petal: PETAL_DRIVES: cannot map %s\n", item.c_str());
    layer::dos::EnterWorkingDirectory();
}

// The settings commands run the program on the headless host: they need no
// display. Its calendar is the real one, so that random effects differ from
// one run to the next.
class SettingsCommandHost : public layer::HeadlessHost {
public:
    SettingsCommandHost() : HeadlessHost(640, 480, layer::Script{}, 0) {}
    int64_t calendarTime() override { return static_cast<int64_t>(std::time(nullptr)); }
};

}  // namespace

int main(int argc, char** argv) {
    // Any other option is the configuration dialog, as for every saver of the platform.
    if (AsksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (petal::IsSettingsCommand(arguments)) {
        MapDrives();
        SettingsCommandHost host;
        return petal::RunSettingsCommand(host, std::move(arguments));
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    std::string sjis = layer::cp932::FromUtf8(commandLine);
    // The saver's switch is the first word; the desktop's screen-saver
    // programs add options of their own after it, which the program never sees.
    std::vector<std::string> words = Words(sjis);
    const bool saver = !words.empty() && IsSaverSwitch(words[0].c_str());
    std::optional<unsigned long> window;
    if (saver) {
        sjis = words[0];
        std::string why;
        if (!WindowToDrawInto({words.begin() + 1, words.end()}, &window, &why)) {
            std::fprintf(stderr, "petal: %s\n", why.c_str());
            return 1;
        }
    }
    MapDrives();
    layer::RunOptions options;
    // Drawing into another program's window, petal is its module: that
    // program decides how many run (an XScreenSaver daemon one a screen, and
    // the next may start while the last is ending).
    options.previousInstance = !window && AnotherInstanceRuns();
    if (saver && options.previousInstance) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "petal: the saver does not start: another petal of yours runs%s%s\n",
                     display && *display ? " on display " : "", display && *display ? display : "");
    }
    std::string error;
    std::unique_ptr<layer::SdlHost> host = !saver   ? layer::SdlHost::OpenDesktopWindows(640, 480, &error)
                                           : window ? layer::SdlHost::OpenInWindow(*window, &error)
                                                    : layer::SdlHost::OpenFullScreen(640, 480, &error);
    if (!host) {
        std::fprintf(stderr, "petal: cannot open the display: %s\n", error.c_str());
        return 1;
    }
    return layer::RunProgram(*host, PetalResources(), WinMain, sjis, options);
}
