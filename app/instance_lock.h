// The single-instance lock of the desktop program: a second petal of the
// same user on the same display sees that one runs. Only a place that no
// other user can plant a lock in is used; without one the program runs
// without the check rather than let another user keep the saver from
// starting.
#pragma once

#include <string>

#include "platform/kernel/host_file.h"

namespace petal {

struct InstanceLock {
    enum class State {
        Acquired,       // this process holds the lock while the descriptor is open
        HeldByAnother,  // another instance runs
        Untrusted,      // no safe place for the lock: run without the check
    };
    State state;
    layer::host::UniqueFd fd;
    std::string why;  // for Untrusted: what is wrong with the place
};

// runtimeDir is $XDG_RUNTIME_DIR (null or relative: none), a directory of the
// user's own: the lock is runtimeDir/petal-DISPLAY.lock. Without it the lock
// is tmpDir/petal-UID/lock-DISPLAY, in a directory the user owns with mode
// 0700, made if missing; any other thing of that name (another user's, a
// link, a file, open to others) is not trusted. display is $DISPLAY: each
// display has a lock of its own (petal-:0.lock), its screens one (":0" and
// ":0.0" alike); null or empty, one lock for the user (petal.lock, lock).
InstanceLock AcquireInstanceLock(const char* runtimeDir, const std::string& tmpDir, const char* display);

}  // namespace petal
