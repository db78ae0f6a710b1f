// The desktop's keys in the platform's terms: SDL's keys and X's raw key
// symbols become virtual-key codes. Every key has a code; one the keyboard
// driver has none for is VK_NOCODE, and still a key.
#pragma once

#include <SDL_keyboard.h>

#include <string>

#include "platform/types.h"

namespace layer {

// The virtual key of a key SDL reports: letters and digits by the layout's
// character (the scan position when the layout has none), punctuation by its
// character, the rest of the keyboard by position.
WORD VirtualKey(const SDL_Keysym& key);

// The virtual key of a key from its X key symbol, for the keys whose code
// only the symbol tells (Japanese keys, F13 and up, AltGr); 0 for others.
WORD VirtualKeyOfXKeysym(unsigned long keysym);

// What a key types by itself, as UTF-8, while the input method is off and
// SDL sends no text: the layout's character (a letter in the case Shift and
// Caps Lock give it); nothing for a key that types no character.
std::string TextOfKey(const SDL_Keysym& key);

// The text of X's own key lookup, which knows the layout and the modifiers
// (ISO 8859-1), as UTF-8; control characters are no text.
std::string TextOfLatin1(const char* bytes, int length);

}  // namespace layer
