#include "platform/loader.h"

#include <malloc.h>

#include <vector>

#include "platform/kernel/profile.h"
#include "platform/torva2/library.h"
#include "platform/user/window_manager.h"

namespace layer {

void KeepPictureBlocksOnTheHeap() {
    // A change makes and drops screen-sized copies of megabytes. Mapped
    // afresh each time, each would be faulted in page by page, which costs
    // more than decoding the picture into it; on the heap the next change
    // reuses them. 32 MB, the highest threshold the C library takes, holds a
    // 3840 x 2160 image.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

int RunProgram(Host& host, const ModuleResources& module, EntryProc entry, const std::string& commandLine,
               const RunOptions& options) {
    KeepPictureBlocksOnTheHeap();
    user::WindowManager wm(host);
    HINSTANCE instance = wm.loadModule(module);
    // The previous instance is only ever compared with 0.
    HINSTANCE previous = options.previousInstance ? static_cast<HINSTANCE>(instance + 1) : 0;
    torva2::Library engine(host);
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    // The program's first batch of profile calls is its own: files read
    // before it started are looked at again.
    FlushProfileWrites();
    int result = entry(instance, previous, line.data(), SW_SHOWNORMAL);
    FlushProfileWrites();
    return result;
}

}  // namespace layer
