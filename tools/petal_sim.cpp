// petal-sim: runs the real program on the headless host, on virtual time,
// with scripted input, snapshots and a trace of the engine library's calls.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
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

constexpr int kTimedOut = 124;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: petal-sim [options] [--] [COMMAND-LINE]\n"
    "  --screen WxH          screen size (default 640x480)\n"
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

int Usage(const std::string& why) {
    std::fprintf(stderr, "petal-sim: %s\n%s", why.c_str(), kUsageText);
    return kUsage;
}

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
    size_t colon = fault.find(':');
    long n = 0;
    return colon != std::string::npos && ParseNumber(fault.substr(colon + 1), &n) && n >= 1 &&
           layer::Accounting::instance().failNth(fault.substr(0, colon), n);
}

}  // namespace

int main(int argc, char** argv) {
    int width = 640;
    int height = 480;
    int cursorX = -1;
    int cursorY = -1;
    std::string scriptFile;
    std::optional<long> until;
    bool trace = false;
    bool counters = false;
    bool spy = false;
    bool finalCursor = false;
    bool sound = false;
    bool noSound = false;
    layer::RunOptions options;
    std::vector<std::string> drives;
    std::string commandLine;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--") {
            ++i;
            break;
        } else if (a == "--screen") {
            long w = 0, h = 0;
            size_t x = 0;
            if (!value(&v) || (x = v.find('x')) == std::string::npos || !ParseNumber(v.substr(0, x), &w) ||
                !ParseNumber(v.substr(x + 1), &h) || w < 16 || h < 16 || w > 8192 || h > 8192)
                return Usage("--screen WxH, each from 16 to 8192");
            width = static_cast<int>(w);
            height = static_cast<int>(h);
        } else if (a == "--windir") {
            if (!value(&v)) return Usage("--windir DIR");
            layer::dos::SetWindowsDirectory(v);
        } else if (a == "--drive") {
            if (!value(&v)) return Usage("--drive L=DIR[:LABEL]");
            drives.push_back(v);
        } else if (a == "--script") {
            if (!value(&scriptFile)) return Usage("--script FILE");
        } else if (a == "--cursor") {
            long x = 0, y = 0;
            size_t comma = 0;
            if (!value(&v) || (comma = v.find(',')) == std::string::npos || !ParseNumber(v.substr(0, comma), &x) ||
                !ParseNumber(v.substr(comma + 1), &y))
                return Usage("--cursor X,Y");
            cursorX = static_cast<int>(x);
            cursorY = static_cast<int>(y);
        } else if (a == "--until") {
            long ms = 0;
            if (!value(&v) || !ParseNumber(v, &ms)) return Usage("--until MS");
            until = ms;
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--spy") {
            spy = true;
        } else if (a == "--sound") {
            sound = true;
        } else if (a == "--no-sound") {
            noSound = true;
        } else if (a == "--previous-instance") {
            options.previousInstance = true;
        } else if (a == "--counters") {
            counters = true;
        } else if (a == "--final-cursor") {
            finalCursor = true;
        } else if (a == "--fail") {
            if (!value(&v) || !ParseFault(v)) return Usage("--fail KIND:N");
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsageText, stdout);
            return 0;
        } else if (a.starts_with("--")) {
            // A mistyped option would otherwise reach the program as its command line.
            return Usage("unknown option " + a);
        } else {
            break;
        }
    }
    for (int first = i; i < argc; ++i) {
        if (i > first) commandLine += ' ';
        commandLine += argv[i];
    }

    // The drive map kept in the settings, then --drive over it for this run,
    // then the working directory as the current drive and directory.
    for (const std::string& item : layer::dos::MapDrivesFromSettings())
        std::fprintf(stderr, "petal-sim: %s [%s]: cannot map %s\n", layer::dos::kDriveMapFile,
                     layer::dos::kDriveMapSection, item.c_str());
    for (const std::string& item : drives)
        if (!layer::dos::MapDrive(item)) return Usage("--drive L=DIR[:LABEL], a letter other than W: " + item);
    layer::dos::EnterWorkingDirectory();

    layer::Script script;
    if (!scriptFile.empty()) {
        std::string text, error;
        if (!ReadText(scriptFile, &text)) return Usage("cannot read the script " + scriptFile);
        std::optional<layer::Script> parsed = layer::ParseScript(text, &error);
        if (!parsed) return Usage("script: " + error);
        script = std::move(*parsed);
    }
    uint64_t end = until ? static_cast<uint64_t>(*until) : script.lastTime + 1000;
    layer::HeadlessHost host(width, height, std::move(script), end, cursorX, cursorY);
    if (trace) layer::torva2::SetTrace(&std::cout, [&host] { return host.now(); });
    if (spy) layer::user::SetSpy(&std::cout);
    host.setReport(&std::cout);
    host.setSound(!noSound);
    if (sound) host.setSoundLog(&std::cout);
    int code = layer::RunProgram(host, PetalResources(), WinMain, layer::cp932::FromUtf8(commandLine), options);
    layer::torva2::SetTrace(nullptr, nullptr);
    layer::user::SetSpy(nullptr);
    std::cout.flush();
    if (!host.errors().empty()) std::fputs(host.errors().c_str(), stderr);
    if (counters) std::fprintf(stderr, "counters %s\n", layer::Accounting::instance().summary().c_str());
    if (finalCursor) std::fprintf(stderr, "cursor %d %d\n", host.cursorX(), host.cursorY());
    return host.timedOut() ? kTimedOut : code;
}
