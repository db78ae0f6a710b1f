// Music files are read by the hosts: only a regular file is taken, checked
// without blocking, so that a named pipe, a device or a directory named as
// the music cannot stall the program.
#pragma once

#include <cstdio>
#include <string>

namespace layer {

// The file opened for reading, or null when it is not a regular file.
// The caller closes it.
std::FILE* OpenMusicFile(const std::string& hostPath);

}  // namespace layer
