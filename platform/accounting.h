// The layer's count of live objects of each kind, and its fault injection:
// it can be told to fail the N-th allocation of a kind, so every
// out-of-memory path of the program can be reached for real. FileWrite is
// no object but the replacement of a file on disk (a profile file's
// write-out): failing it stands for a full disk or a read-only place, for
// root too.
#pragma once

#include <array>
#include <string>

namespace layer {

enum class Resource { GdiObject, GlobalBlock, Window, Timer, ProcInstance, FileWrite, Count };

class Accounting {
public:
    static Accounting& instance();

    // Called by an allocator before it allocates: false means "fail this one".
    bool allow(Resource kind);
    void created(Resource kind) { ++live_[index(kind)]; }
    void destroyed(Resource kind) { --live_[index(kind)]; }
    long live(Resource kind) const { return live_[index(kind)]; }

    // Fail the n-th allocation of the kind from now on (1 = the next one).
    void failNth(Resource kind, long n);
    // The same by the kind's name ("gdi", "global", ...); false for no such kind.
    bool failNth(const std::string& kind, long n);
    void reset();

    static const char* name(Resource kind);
    // "gdi=3 global=1 window=2 timer=0 procinstance=0": the live objects
    // (file writes leave none).
    std::string summary() const;

private:
    static size_t index(Resource kind) { return static_cast<size_t>(kind); }
    std::array<long, static_cast<size_t>(Resource::Count)> live_{};
    std::array<long, static_cast<size_t>(Resource::Count)> attempts_{};
    std::array<long, static_cast<size_t>(Resource::Count)> failAt_{};
};

}  // namespace layer
