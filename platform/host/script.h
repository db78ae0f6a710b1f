// The scenario script of the headless host: timed input and snapshots, one a
// line, "T verb arguments" with T in virtual milliseconds from the start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace layer {

struct ScriptLine {
    enum class Kind { Input, Snapshot, Fail, Counters };
    uint64_t time = 0;
    Kind kind = Kind::Input;
    std::string file;   // Snapshot: the BMP file to write
    std::string fault;  // Fail: the kind of allocation ("gdi", "global", ...)
    long count = 0;     // Fail: the count-th allocation from then on fails
    HostEvent event;    // Input
};

struct Script {
    std::vector<ScriptLine> lines;  // in the order they run
    uint64_t lastTime = 0;
};

// A screen's size, WxH, each from 16 to 8192, as petal-sim's --screen and
// the script's screen line take it; false for anything else.
bool ParseScreenSize(const std::string& text, int* width, int* height);

// Parses a whole script; on a bad line gives nothing and says why in error.
std::optional<Script> ParseScript(const std::string& text, std::string* error);

// The virtual key of a key name ("F1", "ESCAPE", "A", ...); 0 if unknown.
WORD KeyFromName(const std::string& name);

}  // namespace layer
