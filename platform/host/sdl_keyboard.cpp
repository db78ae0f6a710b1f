/*
 * Turns one key press into a Windows virtual-key code and, where the key types something, into
 * UTF-8 text. VirtualKey tries three lookups in turn, the keypad without Num Lock, the layout's
 * character and the physical position, and a 0 from one hands the key to the next.
 * VirtualKeyOfXKeysym answers separately from an X symbol. TextOfKey and TextOfLatin1 make the
 * text, with an empty string for none. Nothing here keeps state, so the functions may be called in
 * any order.
 */
#include "platform/host/sdl_keyboard.h"

#include <X11/keysym.h>

namespace layer {

namespace {

// Gives 0 for a character not listed, so that VirtualKey falls back to the position: a Cyrillic
// letter on the A key finds nothing here and becomes 'A' there.
WORD ByCharacter(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<WORD>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WORD>('0' + (key - SDLK_0));
    switch (key) {
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_DELETE: return VK_DELETE;
        // Some layouts, the Japanese among them, have a key of its own for the colon, the at sign
        // or the caret; each shares a code with the character it is paired with here.
        case SDLK_SEMICOLON:
        case SDLK_COLON: return VK_OEM_1;
        case SDLK_EQUALS:
        case SDLK_PLUS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE:
        case SDLK_AT: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE:
        case SDLK_CARET: return VK_OEM_7;
        default: return 0;
    }
}

// The keypad's keys with Num Lock off move, as the platform's keyboard driver has them.
WORD KeypadWithoutNumLock(SDL_Scancode code) {
    // The operators and Enter are not listed, since Num Lock does not change them; their 0 lets
    // VirtualKey go on to the position.
    switch (code) {
        case SDL_SCANCODE_KP_0: return VK_INSERT;
        case SDL_SCANCODE_KP_1: return VK_END;
        case SDL_SCANCODE_KP_2: return VK_DOWN;
        case SDL_SCANCODE_KP_3: return VK_NEXT;
        case SDL_SCANCODE_KP_4: return VK_LEFT;
        case SDL_SCANCODE_KP_5: return VK_CLEAR;
        case SDL_SCANCODE_KP_6: return VK_RIGHT;
        case SDL_SCANCODE_KP_7: return VK_HOME;
        case SDL_SCANCODE_KP_8: return VK_UP;
        case SDL_SCANCODE_KP_9: return VK_PRIOR;
        case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
        default: return 0;
    }
}

// The keys whose scan codes run in the order of their virtual keys; 0 for the others.
WORD InRun(SDL_Scancode code) {
    // Each range relies on SDL and the virtual keys both numbering it without gaps: F3 is two past
    // F1 in SDL, so it becomes VK_F1 + 2.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<WORD>('A' + (code - SDL_SCANCODE_A));
    // SDL numbers the 0 key after 9, not before 1, so it stays out of this run and ByPosition
    // handles it; the keypad's 0 is apart in the same way.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return static_cast<WORD>('1' + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return static_cast<WORD>(VK_F1 + (code - SDL_SCANCODE_F1));
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
        return static_cast<WORD>(VK_F13 + (code - SDL_SCANCODE_F13));
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return static_cast<WORD>(VK_NUMPAD0 + 1 + (code - SDL_SCANCODE_KP_1));
    return 0;
}

// The last lookup, so it never gives 0: a key it does not know is VK_NOCODE.
WORD ByPosition(SDL_Scancode code) {
    if (const WORD vk = InRun(code)) return vk;
    switch (code) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
        case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
        case SDL_SCANCODE_KP_COMMA: return VK_SEPARATOR;
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
        case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
        case SDL_SCANCODE_KP_EQUALS: return VK_OEM_PLUS;
        case SDL_SCANCODE_RETURN: return VK_RETURN;
        case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
        case SDL_SCANCODE_BACKSPACE: return VK_BACK;
        case SDL_SCANCODE_TAB: return VK_TAB;
        case SDL_SCANCODE_SPACE: return VK_SPACE;
        // Left and right Shift, Ctrl and Alt each merge into one code, so the side is lost here;
        // only the two Windows keys stay apart.
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return VK_CONTROL;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT: return VK_MENU;
        case SDL_SCANCODE_LGUI: return VK_LWIN;
        case SDL_SCANCODE_RGUI: return VK_RWIN;
        case SDL_SCANCODE_APPLICATION:
        case SDL_SCANCODE_MENU: return VK_APPS;
        case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
        case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
        case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
        case SDL_SCANCODE_PAUSE: return VK_PAUSE;
        case SDL_SCANCODE_INSERT: return VK_INSERT;
        case SDL_SCANCODE_DELETE: return VK_DELETE;
        case SDL_SCANCODE_HOME: return VK_HOME;
        case SDL_SCANCODE_END: return VK_END;
        case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
        case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
        case SDL_SCANCODE_LEFT: return VK_LEFT;
        case SDL_SCANCODE_RIGHT: return VK_RIGHT;
        case SDL_SCANCODE_UP: return VK_UP;
        case SDL_SCANCODE_DOWN: return VK_DOWN;
        case SDL_SCANCODE_CLEAR: return VK_CLEAR;
        case SDL_SCANCODE_SELECT: return VK_SELECT;
        case SDL_SCANCODE_EXECUTE: return VK_EXECUTE;
        case SDL_SCANCODE_HELP: return VK_HELP;
        case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
        case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
        case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
        case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
        case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
        case SDL_SCANCODE_SLASH: return VK_OEM_2;
        case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
        case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
        case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
        case SDL_SCANCODE_NONUSBACKSLASH:
        case SDL_SCANCODE_INTERNATIONAL1: return VK_OEM_102;  // ro
        case SDL_SCANCODE_INTERNATIONAL3:
            return VK_OEM_5;  // yen
        // The Japanese keyboard's conversion keys.
        case SDL_SCANCODE_INTERNATIONAL2:  // Hiragana/Katakana
        case SDL_SCANCODE_LANG1:
        case SDL_SCANCODE_LANG3:                                 // Katakana
        case SDL_SCANCODE_LANG4: return VK_KANA;                 // Hiragana
        case SDL_SCANCODE_INTERNATIONAL4: return VK_CONVERT;     // Henkan
        case SDL_SCANCODE_INTERNATIONAL5: return VK_NONCONVERT;  // Muhenkan
        case SDL_SCANCODE_LANG2:
        case SDL_SCANCODE_LANG5: return VK_KANJI;  // Zenkaku/Hankaku
        case SDL_SCANCODE_GRAVE: return VK_OEM_3;
        default: return VK_NOCODE;
    }
}

}  // namespace

// The keypad test has to come first. Keypad 7 with Num Lock off is VK_HOME at once; with it on,
// the character step is skipped and the position gives VK_NUMPAD7, where its character could have
// given the top row's '7'.
WORD VirtualKey(const SDL_Keysym& key) {
    if (!(key.mod & KMOD_NUM))
        if (WORD vk = KeypadWithoutNumLock(key.scancode)) return vk;
    // The keypad's own keys go by position, whatever character they type.
    bool keypad = key.scancode >= SDL_SCANCODE_KP_DIVIDE && key.scancode <= SDL_SCANCODE_KP_PERIOD;
    if (!keypad)
        if (WORD vk = ByCharacter(key.sym)) return vk;
    return ByPosition(key.scancode);
}

// 0 means the symbol decides nothing, while VK_NOCODE is an answer in itself: the key is known and
// has no code.
WORD VirtualKeyOfXKeysym(unsigned long keysym) {
    if (keysym >= XK_F13 && keysym <= XK_F24) return static_cast<WORD>(VK_F13 + (keysym - XK_F13));
    switch (keysym) {
        case XK_Zenkaku_Hankaku:
        case XK_Zenkaku:
        case XK_Hankaku:
        case XK_Kanji: return VK_KANJI;
        case XK_Henkan_Mode: return VK_CONVERT;
        case XK_Muhenkan: return VK_NONCONVERT;
        case XK_Hiragana_Katakana:
        case XK_Hiragana:
        case XK_Katakana:
        case XK_Kana_Lock: return VK_KANA;
        case XK_Eisu_toggle: return VK_CAPITAL;
        // AltGr chooses characters; it is no Alt, and the keys it types are text.
        case XK_ISO_Level3_Shift:
        case XK_Mode_switch: return VK_NOCODE;
        default: return 0;
    }
}

std::string TextOfKey(const SDL_Keysym& key) {
    // With Ctrl or Alt down a key is a command, not text.
    if (key.mod & (KMOD_CTRL | KMOD_ALT)) return "";
    SDL_Keycode c = key.sym;
    bool shift = (key.mod & KMOD_SHIFT) != 0;
    if (c >= SDLK_a && c <= SDLK_z) {
        // Caps Lock and Shift cancel each other: either alone gives 'A', both together 'a'.
        bool capital = shift != ((key.mod & KMOD_CAPS) != 0);
        return std::string(1, static_cast<char>(capital ? c - SDLK_a + 'A' : c));
    }
    // The shifted character of another key is the layout's; SDL's code names only the plain one.
    if (c >= 0x20 && c < 0x7F && !shift) return std::string(1, static_cast<char>(c));
    // Shifted digits and punctuation, control keys such as Return, and characters beyond ASCII end
    // here without text.
    return "";
}

std::string TextOfLatin1(const char* bytes, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character below.
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        // One control character drops the whole text, also what was gathered before it.
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) return "";
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            // ISO 8859-1 codes equal Unicode's, so two bytes always suffice: 0xE9 (é) gives 0xC0 |
            // 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

}  // namespace layer
