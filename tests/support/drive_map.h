// The drive map the tests are given back: C: the host's root and no other
// drive, each drive's current directory its root and C: the current drive,
// the Windows directory from the environment, the host's own mount facts.
// A test maps what it needs through the layer's own calls; its DriveMap puts
// the map back when it goes, so nothing of one test reaches the next.
#pragma once

#include <string>

#include "platform/kernel/dos.h"

namespace petal_test {

class DriveMap {
public:
    DriveMap() = default;
    ~DriveMap() { Reset(); }
    DriveMap(const DriveMap&) = delete;
    DriveMap& operator=(const DriveMap&) = delete;

    static void Reset() {
        namespace dos = layer::dos;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            if (letter == dos::kWindowsDrive) continue;
            // A drive keeps its current directory while it is unmapped: each is
            // taken back to its root on the host's root, which is always there.
            dos::SetDrive(letter, "/");
            dos::SetCurrentDirectory(std::string{letter, ':', '\\'}.c_str());
            if (letter != 'C') dos::SetDrive(letter, "");
        }
        dos::SetCurrentDirectory("C:\\");
        dos::SetWindowsDirectory("");
        dos::SetHostFactSources({});
    }

    // No drive at all, for a test that maps a machine of its own.
    static void UnmapAll() {
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            if (letter != layer::dos::kWindowsDrive) layer::dos::SetDrive(letter, "");
    }
};

}  // namespace petal_test
