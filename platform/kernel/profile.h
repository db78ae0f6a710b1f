// The layer's side of the profile functions' batched writes (see
// WritePrivateProfileString in kernel.h).
#pragma once

namespace layer {

// Writes out every profile file written since its last write-out. USER calls
// it when the program waits for a message and when a dialog ends, the loader
// when the program ends. A batch that cannot be written is dropped, its file
// stays as it was, and the next flush call of that file returns FALSE.
void FlushProfileWrites();

}  // namespace layer
