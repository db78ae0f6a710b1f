// petal: picks the host, runs the program's entry procedure, returns its code.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/instance_lock.h"
#include "platform/host/sdl_host.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"
#include "platform/loader.h"
#include "resources/resources.h"
#include "shell/entry.h"

namespace {

const char kUsage[] =
    "usage: petal [/s | /c]\n"
    "  /s, -s, s        run the screen saver\n"
    "  /c, -c, c        open the configuration dialog\n"
    "  anything else    open the configuration dialog too\n"
    "  --help, -h, -?   show this and end\n"
    "Settings: CONTROL.INI in $PETAL_WINDIR, else $XDG_CONFIG_HOME/petal, else ~/.config/petal.\n"
    "Drives: a line such as D=/home/me/pictures in CONTROL.INI's [petal] section;\n"
    "  PETAL_DRIVES=\"D=/home/me/pictures;E=/media/cdrom\" for one run. See petal(1).\n";

bool AsksForHelp(int argc, char** argv) {
    if (argc != 2) return false;
    const std::string a = argv[1];
    return a == "--help" || a == "-h" || a == "-?";
}

// Another petal of the same user holds the lock while it runs. The lock
// stays held for the life of the process.
bool AnotherInstanceRuns() {
    static petal::InstanceLock lock = petal::AcquireInstanceLock(std::getenv("XDG_RUNTIME_DIR"), "/tmp");
    if (lock.state == petal::InstanceLock::State::Untrusted)
        std::fprintf(stderr, "petal: %s; running without the single-instance check\n", lock.why.c_str());
    return lock.state == petal::InstanceLock::State::HeldByAnother;
}

// The drive map kept in the settings, then PETAL_DRIVES over it for this
// run ("D=/home/me/pictures:HOLIDAY;E=/media/cd"), then the working
// directory as the current drive and directory.
void MapDrives() {
    for (const std::string& item : layer::dos::MapDrivesFromSettings())
        std::fprintf(stderr, "petal: %s [%s]: cannot map %s\n", layer::dos::kDriveMapFile,
                     layer::dos::kDriveMapSection, item.c_str());
    if (const char* drives = std::getenv("PETAL_DRIVES"))
        for (const std::string& item : layer::dos::MapDriveList(drives))
            std::fprintf(stderr, "petal: PETAL_DRIVES: cannot map %s\n", item.c_str());
    layer::dos::EnterWorkingDirectory();
}

}  // namespace

int main(int argc, char** argv) {
    // Any other option is the configuration dialog, as for every saver of the platform.
    if (AsksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    std::string sjis = layer::cp932::FromUtf8(commandLine);
    bool saver = IsSaverSwitch(sjis.c_str());
    MapDrives();
    layer::RunOptions options;
    // As an XScreenSaver module the daemon decides how many run (one a
    // screen, and the next may start while the last is ending).
    const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
    bool module = saver && daemonWindow && *daemonWindow;
    options.previousInstance = !module && AnotherInstanceRuns();
    std::string error;
    auto host = layer::SdlHost::Open(saver, 640, 480, &error);
    if (!host) {
        std::fprintf(stderr, "petal: cannot open the display: %s\n", error.c_str());
        return 1;
    }
    return layer::RunProgram(*host, PetalResources(), WinMain, sjis, options);
}
