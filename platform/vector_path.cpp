/*
 * Picks one vector path for the whole process and keeps it in an atomic. The first call of
 * ActiveVectorPath or SetVectorPath makes the choice: ChooseVectorPath weighs PETAL_VECTOR against
 * what VectorPathLack finds in the processor. Later reads are then a single atomic load, and
 * SetVectorPath replaces the value without checking the processor again.
 */
#include "platform/vector_path.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace layer {
namespace {

// The choice, made at the first use, from the processor and PETAL_VECTOR.
std::atomic<VectorPath>& Active() {
    // A local static is initialised once even when threads race here, so the environment is read
    // once and stderr gets at most one line.
    static std::atomic<VectorPath> active = [] {
        std::string why;
        const VectorPath path = ChooseVectorPath(std::getenv("PETAL_VECTOR"), VectorPathLack, &why);
        if (!why.empty()) std::fprintf(stderr, "petal: %s\n", why.c_str());
        return path;
    }();
    return active;
}

}  // namespace

const char* VectorPathName(VectorPath path) {
    switch (path) {
        case VectorPath::portable: return "portable";
        case VectorPath::ssse3: return "ssse3";
        case VectorPath::avx2: return "avx2";
        case VectorPath::avx512: return "avx512";
    }
    return "?";
}

std::optional<VectorPath> VectorPathNamed(std::string_view name) {
    for (VectorPath p : kVectorPaths)
        if (name == VectorPathName(p)) return p;
    return std::nullopt;
}

const char* VectorPathLack(VectorPath path) {
#if defined(__x86_64__)
    // The tests build up: avx512 passes the SSSE3 and AVX2 checks too, so on a processor without
    // AVX2 the answer for it is "AVX2".
    if (path >= VectorPath::ssse3 && !__builtin_cpu_supports("ssse3")) return "SSSE3";
    if (path >= VectorPath::avx2 && !__builtin_cpu_supports("avx2")) return "AVX2";
    if (path >= VectorPath::avx512) {
        if (!__builtin_cpu_supports("avx512f")) return "AVX-512";
        if (!__builtin_cpu_supports("avx512bw")) return "AVX-512 BW";
        if (!__builtin_cpu_supports("avx512vbmi")) return "AVX-512 VBMI";
    }
    return nullptr;
#else
    return path == VectorPath::portable ? nullptr : "x86-64 vector instructions";
#endif
}

VectorPath ChooseVectorPath(const char* setting, const char* (*lack)(VectorPath), std::string* why) {
    VectorPath best = VectorPath::portable;
    // Relies on kVectorPaths running from weakest to strongest: the last path without a lack wins,
    // so if just avx512 lacks something, best is avx2.
    for (VectorPath p : kVectorPaths)
        if (!lack(p)) best = p;
    why->clear();
    if (!setting || !*setting) return best;
    const std::string taking = std::string("; taking ") + VectorPathName(best);
    const std::optional<VectorPath> named = VectorPathNamed(setting);
    if (!named)
        *why = std::string("PETAL_VECTOR=") + setting + " is none of avx512, avx2, ssse3, portable" + taking;
    else if (const char* missing = lack(*named))
        *why = std::string("PETAL_VECTOR=") + setting + ": this processor has no " + missing + taking;
    else
        return *named;
    return best;
}

VectorPath ActiveVectorPath() { return Active().load(std::memory_order_relaxed); }

void SetVectorPath(VectorPath path) { Active().store(path, std::memory_order_relaxed); }

}  // namespace layer
