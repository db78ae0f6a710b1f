// The drive map the tests are given back: C: the host's root and no other
// drive, each drive's current directory its root and C: the current drive,
// the Windows directory from the environment, the host's own mount facts.
// A test maps what it needs through the layer's own calls; its DriveMap puts
// the map back when it goes, so nothing of one test reaches the next.
#pragma once

namespace petal_test {

class DriveMap {
public:
    DriveMap() = default;
    ~DriveMap() { Reset(); }
    DriveMap(const DriveMap&) = delete;
    DriveMap& operator=(const DriveMap&) = delete;

    static void Reset();
    // No drive at all, for a test that maps a machine of its own.
    static void UnmapAll();
};

}  // namespace petal_test
