// The engine's memory: moveable, zeroed global blocks, locked for their
// whole life so the pointer stays good. The trace names a block by its
// handle, which is the same from run to run, unlike its address.
#include <string>

#include "engine/engine.h"
#include "platform/kernel/kernel.h"
#include "platform/torva2/trace.h"

void* EngineAlloc(DWORD size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    void* p = block ? GlobalLock(block) : nullptr;
    if (block && !p) GlobalFree(block);
    layer::torva2::TraceCall("EngineAlloc", std::to_string(size) + " -> " + std::to_string(p ? block : 0));
    return p;
}

void EngineFree(void* p) {
    HGLOBAL block = p ? GlobalHandle(p) : 0;
    if (block) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    layer::torva2::TraceCall("EngineFree", std::to_string(block));
}
