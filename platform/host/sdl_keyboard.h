// The desktop's keys in the platform's terms: SDL's keys and X's raw key
// symbols become virtual-key codes. Every key has a code; one the keyboard
// driver has none for is VK_NOCODE, and still a key.
#pragma once

#include <SDL_keyboard.h>

#include "platform/types.h"

namespace layer {

// The virtual key of a key SDL reports: letters and digits by the layout's
// character (the scan position when the layout has none), punctuation by its
// character, the rest of the keyboard by position.
WORD VirtualKey(const SDL_Keysym& key);

// The virtual key of a key from its X key symbol, for the keys whose code
// only the symbol tells (Japanese keys, F13 and up, AltGr); 0 for others.
WORD VirtualKeyOfXKeysym(unsigned long keysym);

}  // namespace layer
