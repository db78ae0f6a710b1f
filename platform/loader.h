// Loading and running the program: the platform's part of a process start.
// It sets up the window manager on a host, loads the program's module and
// the engine library, calls the entry procedure and gives its exit code.
#pragma once

#include <string>

#include "platform/host/host.h"
#include "platform/user/resource.h"

namespace layer {

using EntryProc = int (*)(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

struct RunOptions {
    // Another instance of the program already runs.
    bool previousInstance = false;
};

int RunProgram(Host& host, const ModuleResources& module, EntryProc entry, const std::string& commandLine,
               const RunOptions& options);

// Sets the C library's heap up for blocks of pictures and screen images;
// RunProgram calls it first.
void KeepPictureBlocksOnTheHeap();

}  // namespace layer
