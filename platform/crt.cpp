#include "platform/crt.h"

#include <cstring>

#include "platform/kernel/dos.h"
#include "platform/user/window_manager.h"

namespace {

// The generator of the platform's C library: a linear congruence, the high
// bits of each step.
uint32_t g_seed = 1;

}  // namespace

void crt_srand(unsigned seed) { g_seed = seed; }

int crt_rand() {
    g_seed = g_seed * 214013u + 2531011u;
    return static_cast<int>((g_seed >> 16) & 0x7FFF);
}

int32_t crt_time() { return static_cast<int32_t>(layer::user::WindowManager::current().host().calendarTime()); }

char* crt_getcwd(char* buffer, int size) {
    std::string here = layer::dos::CurrentDirectory();
    if (!buffer || size <= 0 || here.size() >= static_cast<size_t>(size)) return nullptr;
    std::memcpy(buffer, here.c_str(), here.size() + 1);
    return buffer;
}
