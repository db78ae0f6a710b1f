// petal-sim: runs the real program on the headless host, on virtual time,
// with scripted input, snapshots and a trace of the engine library's calls.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/accounting.h"
#include "platform/host/headless_host.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/loader.h"
#include "platform/torva2/trace.h"
#include "platform/user/spy.h"
#include "resources/resources.h"
#include "shell/entry.h"

namespace {

// Returned in place of the program's own exit code when the host reports that the run timed out.
constexpr int kTimedOut = 124;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: petal-sim [options] [--] [COMMAND-LINE]\n"
    "  --screen WxH          screen size (default 640x480)\n"
    "  --monitor X,Y,WxH     a monitor of the screen, at X,Y of size WxH (repeatable; default: one, the screen)\n"
    "  --windir DIR          the Windows directory, where CONTROL.INI lives\n"
    "  --drive L=DIR[:LABEL] map drive letter L to host directory DIR, with a volume label (repeatable)\n"
    "  --script FILE         timed input and snapshots, one a line; - for standard input\n"
    "  --cursor X,Y          where the cursor starts (default: the centre of the screen)\n"
    "  --until MS            end the run after MS virtual milliseconds\n"
    "  --trace               print each call into the engine library\n"
    "  --spy                 print the messages that reach the program's windows\n"
    "  --sound               print what the program does with its music\n"
    "  --no-sound            run without an audio device\n"
    "  --previous-instance   act as if another instance of the program runs\n"
    "  --counters            print the live objects of the layer when the run ends\n"
    "  --final-cursor        print where the cursor is when the run ends\n"
    "  --fail KIND:N         fail the N-th allocation of KIND (gdi, global, window, timer, procinstance)\n"
    "                        or the N-th file write (file)\n";

// Prints the reason and the usage to stderr and returns the status, so a caller can end with
// "return Usage(...)". Help that was asked for goes to stdout with status 0 instead.
int Usage(const std::string& why) {
    std::fprintf(stderr, "petal-sim: %s\n%s", why.c_str(), kUsageText);
    return kUsage;
}

// Takes decimal digits only, with no sign and no blanks, and leaves the output alone on failure.
// Nine digits at most keep the value at or below 999,999,999, which fits a 32-bit long.
bool ParseNumber(const std::string& s, long* out) {
    if (s.empty() || s.size() > 9) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

// Gives false only when the file cannot be opened. Binary mode hands the line ends on as they are.
bool ReadText(const std::string& file, std::string* text) {
    if (file == "-") {
        text->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// KIND:N, as --fail takes it.
bool ParseFault(const std::string& fault) {
    // "gdi:3" asks for the third gdi allocation to fail. N counts from 1, and failNth has the last
    // word on the kind. The fault is set while the options are still being read, not when the run
    // starts.
    size_t colon = fault.find(':');
    long n = 0;
    return colon != std::string::npos && ParseNumber(fault.substr(colon + 1), &n) && n >= 1 &&
           layer::Accounting::instance().failNth(fault.substr(0, colon), n);
}

// What the command line asks for.
struct Options {
    int width = 640;
    int height = 480;
    // -1 stands for no --cursor. ParseNumber takes no minus sign, so the option itself can never
    // produce it.
    int cursorX = -1;
    int cursorY = -1;
    std::string scriptFile;
    // Empty is not the same as 0: without a value the script's last event sets the end, while
    // --until 0 ends at time 0.
    std::optional<long> until;
    bool trace = false;
    bool counters = false;
    bool spy = false;
    bool finalCursor = false;
    bool sound = false;
    bool noSound = false;
    bool previousInstance = false;
    std::vector<std::string> drives;  // --drive, mapped over the settings' map
    std::vector<layer::Rect> monitors;
    std::string commandLine;
};

bool ParseScreen(const std::string& v, Options* o) { return layer::ParseScreenSize(v, &o->width, &o->height); }

bool ParseCursor(const std::string& v, Options* o) {
    long x = 0, y = 0;
    // Splits at the first comma. A second one lands in the y part, where ParseNumber refuses it.
    // Nothing is stored until both numbers are good.
    size_t comma = v.find(',');
    if (comma == std::string::npos || !ParseNumber(v.substr(0, comma), &x) || !ParseNumber(v.substr(comma + 1), &y))
        return false;
    o->cursorX = static_cast<int>(x);
    o->cursorY = static_cast<int>(y);
    return true;
}

// X,Y,WxH; whether it lies within the screen is known once all options are read.
bool ParseMonitor(const std::string& v, Options* o) {
    // Each search passes a failure on to the next, so testing the last one covers all three.
    // "640,0,640x480" has its marks at 3, 5 and 9 and becomes the rectangle 640, 0, 1280, 480.
    const size_t comma = v.find(',');
    const size_t second = comma == std::string::npos ? comma : v.find(',', comma + 1);
    const size_t times = second == std::string::npos ? second : v.find('x', second + 1);
    long x = 0, y = 0, w = 0, h = 0;
    // The test for a missing mark must stay first, since the substrings after it are cut at these
    // positions.
    if (times == std::string::npos || !ParseNumber(v.substr(0, comma), &x) ||
        !ParseNumber(v.substr(comma + 1, second - comma - 1), &y) ||
        !ParseNumber(v.substr(second + 1, times - second - 1), &w) || !ParseNumber(v.substr(times + 1), &h) || w < 1 ||
        h < 1)
        return false;
    // The rectangle holds edges, not a size. Two numbers of nine digits add up to less than 2^31,
    // so the sums fit an int.
    o->monitors.push_back(
        layer::Rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h)});
    return true;
}

// An option that stands alone; false for any other.
bool ParseFlag(const std::string& a, Options* o) {
    // Pairs each name with the member it sets, so a new flag needs only a field in Options and a
    // row here.
    static constexpr std::pair<const char*, bool Options::*> kFlags[] = {
        {"--trace", &Options::trace},
        {"--spy", &Options::spy},
        {"--sound", &Options::sound},
        {"--no-sound", &Options::noSound},
        {"--counters", &Options::counters},
        {"--final-cursor", &Options::finalCursor},
        {"--previous-instance", &Options::previousInstance},
    };
    for (const auto& [name, flag] : kFlags) {
        if (a != name) continue;
        o->*flag = true;
        return true;
    }
    return false;
}

// An option with a value, and what it takes, said when the value is wrong
// or missing.
struct ValueOption {
    // The parser is a plain function pointer, so the lambdas in the table cannot capture anything.
    // When it returns false, ParseOptions prints the usage text kept here and stops.
    const char* name;
    const char* usage;
    bool (*parse)(const std::string& value, Options* o);
};

// Most rows only store the value in Options, but --windir and --fail act at once. Repeating
// --drive or --monitor adds to a list, while a repeated --script, --cursor or --until replaces the
// earlier value.
const ValueOption kValueOptions[] = {
    {"--screen", "--screen WxH, each from 16 to 8192", ParseScreen},
    {"--monitor", "--monitor X,Y,WxH", ParseMonitor},
    {"--windir", "--windir DIR",
     [](const std::string& v, Options*) {
         layer::dos::SetWindowsDirectory(v);
         return true;
     }},
    {"--drive", "--drive L=DIR[:LABEL]",
     [](const std::string& v, Options* o) {
         o->drives.push_back(v);
         return true;
     }},
    {"--script", "--script FILE",
     [](const std::string& v, Options* o) {
         o->scriptFile = v;
         return true;
     }},
    {"--cursor", "--cursor X,Y", ParseCursor},
    {"--until", "--until MS",
     [](const std::string& v, Options* o) {
         long ms = 0;
         if (!ParseNumber(v, &ms)) return false;
         o->until = ms;
         return true;
     }},
    {"--fail", "--fail KIND:N", [](const std::string& v, Options*) { return ParseFault(v); }},
};

const ValueOption* FindValueOption(const std::string& a) {
    // The whole word must match. "--screen=800x600" is not found here and ends as an unknown
    // option.
    for (const ValueOption& option : kValueOptions)
        if (a == option.name) return &option;
    return nullptr;
}

// The options, then the program's command line. An exit status when the
// run is not to go on: the usage asked for, or an option wrong.
std::optional<int> ParseOptions(int argc, char** argv, Options* o) {
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // The marker itself is skipped, which lets a program command line begin with "--".
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--help" || a == "-h") {
            std::fputs(kUsageText, stdout);
            return 0;
        }
        if (ParseFlag(a, o)) continue;
        if (const ValueOption* option = FindValueOption(a)) {
            // The count is tested before i moves on, so a missing value never reads past the
            // arguments. The next word is taken as the value even if it looks like an option.
            if (i + 1 >= argc || !option->parse(argv[++i], o)) return Usage(option->usage);
            continue;
        }
        // A mistyped option would otherwise reach the program as its command line.
        if (a.starts_with("--")) return Usage("unknown option " + a);
        // The first other word starts the program's command line. Everything after it goes to the
        // program, even words that are options here.
        break;
    }
    // Checked only now because --monitor may come before --screen. The left and top edges need no
    // test, as ParseNumber yields no negative numbers.
    for (const layer::Rect& m : o->monitors)
        if (m.right > o->width || m.bottom > o->height) return Usage("--monitor X,Y,WxH within the screen");
    // Joined with single spaces, so quoting done in the shell is lost: one argument "a b" and two
    // arguments a and b give the same line.
    for (int first = i; i < argc; ++i) {
        if (i > first) o->commandLine += ' ';
        o->commandLine += argv[i];
    }
    return std::nullopt;
}

// The drive map kept in the settings, then --drive over it for this run,
// then the working directory as the current drive and directory. An exit
// status when a --drive cannot be mapped.
std::optional<int> MapDrives(const Options& o) {
    // A drive in the settings that cannot be mapped only gets a message and the run goes on,
    // whereas a bad --drive below ends it.
    for (const std::string& item : layer::dos::MapDrivesFromSettings())
        std::fprintf(stderr, "petal-sim: %s [%s]: cannot map %s\n", layer::dos::kDriveMapFile,
                     layer::dos::kDriveMapSection, item.c_str());
    for (const std::string& item : o.drives)
        if (!layer::dos::MapDrive(item)) return Usage("--drive L=DIR[:LABEL], a letter other than W: " + item);
    layer::dos::EnterWorkingDirectory();
    return std::nullopt;
}

// Runs the program on the headless host as the options say; its exit code,
// or the time-out's.
int Run(const Options& o, layer::Script script) {
    // Read before the script is moved into the host on the next line. A script whose last event is
    // at 5000 ends the run at 6000.
    uint64_t end = o.until ? static_cast<uint64_t>(*o.until) : script.lastTime + 1000;
    layer::HeadlessHost host(o.width, o.height, std::move(script), end, o.cursorX, o.cursorY);
    host.setMonitors(o.monitors);
    // The trace's clock refers to the local host, so the trace has to be switched off again before
    // this function returns.
    if (o.trace) layer::torva2::SetTrace(&std::cout, [&host] { return host.now(); });
    if (o.spy) layer::user::SetSpy(&std::cout);
    host.setReport(&std::cout);
    host.setSound(!o.noSound);
    if (o.sound) host.setSoundLog(&std::cout);
    layer::RunOptions run;
    run.previousInstance = o.previousInstance;
    // The command line arrives as UTF-8 and is converted to code page 932 for the program.
    int code = layer::RunProgram(host, PetalResources(), WinMain, layer::cp932::FromUtf8(o.commandLine), run);
    layer::torva2::SetTrace(nullptr, nullptr);
    layer::user::SetSpy(nullptr);
    // Pushes out the buffered trace and reports before anything goes to stderr, which keeps the
    // order right when both share one terminal.
    std::cout.flush();
    if (!host.errors().empty()) std::fputs(host.errors().c_str(), stderr);
    if (o.counters) std::fprintf(stderr, "counters %s\n", layer::Accounting::instance().summary().c_str());
    if (o.finalCursor) std::fprintf(stderr, "cursor %d %d\n", host.cursorX(), host.cursorY());
    // A time-out outranks the program's code. The errors, counters and cursor above are printed in
    // either case.
    return host.timedOut() ? kTimedOut : code;
}

}  // namespace

// Options, drives and script are settled in turn, and a failure in any of them returns its status
// before a host is built. The drives come after the options because --drive is only collected
// while parsing.
int main(int argc, char** argv) {
    Options options;
    if (std::optional<int> status = ParseOptions(argc, argv, &options)) return *status;
    if (std::optional<int> status = MapDrives(options)) return *status;
    layer::Script script;
    // Without --script the run gets a default Script. A file that cannot be read or parsed is
    // reported like a wrong option.
    if (!options.scriptFile.empty()) {
        std::string text, error;
        if (!ReadText(options.scriptFile, &text)) return Usage("cannot read the script " + options.scriptFile);
        std::optional<layer::Script> parsed = layer::ParseScript(text, &error);
        if (!parsed) return Usage("script: " + error);
        script = std::move(*parsed);
    }
    return Run(options, std::move(script));
}
