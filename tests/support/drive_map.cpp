#include "tests/support/drive_map.h"

#include <string>

#include "platform/kernel/dos.h"

namespace petal_test {

void DriveMap::Reset() {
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

void DriveMap::UnmapAll() {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (letter != layer::dos::kWindowsDrive) layer::dos::SetDrive(letter, "");
}

}  // namespace petal_test
