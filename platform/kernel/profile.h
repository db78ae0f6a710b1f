// The layer's side of the profile functions' batches (see
// WritePrivateProfileString in kernel.h).
#pragma once

#include <cstddef>

namespace layer {

// Ends the profile functions' batch: writes out every profile file written
// since its last write-out, and has the next call of each file look at the
// disk again. USER calls it when the program waits for a message and when a
// dialog ends, the loader when the program ends. A batch that cannot be
// written is dropped, its file stays as it was, and the next flush call of
// that file returns FALSE.
void FlushProfileWrites();

// How many times a profile file's bytes have been read from the disk.
size_t ProfileFileReads();

}  // namespace layer
