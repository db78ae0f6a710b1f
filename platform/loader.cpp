#include "platform/loader.h"

#include <vector>

#include "platform/torva2/library.h"
#include "platform/user/window_manager.h"

namespace layer {

int RunProgram(Host& host, const ModuleResources& module, EntryProc entry, const std::string& commandLine,
               const RunOptions& options) {
    user::WindowManager wm(host);
    HINSTANCE instance = wm.loadModule(module);
    // The previous instance is only ever compared with 0.
    HINSTANCE previous = options.previousInstance ? static_cast<HINSTANCE>(instance + 1) : 0;
    torva2::Library engine;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    return entry(instance, previous, line.data(), SW_SHOWNORMAL);
}

}  // namespace layer
