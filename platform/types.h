// Basic types of the platform layer, and the keys as the keyboard gives
// them, with the platform's documented numeric values: what every part of
// the layer speaks, the hosts below USER included. Each part's own
// constants stand with its calls (kernel/kernel.h, gdi/gdi.h,
// user/constants.h). Handles are 16-bit indices into the layer's tables;
// LPARAM and LRESULT are wide enough to carry a pointer.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint16_t;
using BOOL = int16_t;
using LONG = int32_t;
using WPARAM = uint16_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

using HANDLE = uint16_t;
using HWND = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HGLOBAL = HANDLE;
using HGDIOBJ = HANDLE;
using HDC = HANDLE;
using HBITMAP = HANDLE;
using HBRUSH = HANDLE;
using HPEN = HANDLE;
using HFONT = HANDLE;
using HPALETTE = HANDLE;
using HRGN = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HMENU = HANDLE;

// BOOL is 16 bits wide and callers may pass other nonzero values, so test against FALSE or 0, not
// for equality with TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Signed 16-bit coordinates, -32768 to 32767; points left of or above the origin are negative.
struct POINT {
    int16_t x;
    int16_t y;
};

// Right and bottom lie just past the last pixel, so the width is right - left: {10, 10, 30, 20} is
// 20 wide and 10 high.
struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

struct SIZE {
    int16_t cx;
    int16_t cy;
};

// The result is unsigned: a coordinate of -1 comes back as 65535, so cast it to int16_t before
// using it as a position.
constexpr WORD LOWORD(intptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// Takes bits 16 to 31 alone. Where LPARAM is 64 bits wide the upper half is lost, so a pointer
// cannot be split into two words and put together again.
constexpr WORD HIWORD(intptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>(v >> 8); }
// Both halves are widened to unsigned 32 bits first, because a WORD would be promoted to int and a
// high word from 0x8000 up would shift into its sign. MAKELONG(5, 1) is 65541.
constexpr LONG MAKELONG(WORD lo, WORD hi) {
    return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// Goes through the signed LONG, so a high word with its top bit set gives a negative value:
// MAKELPARAM(0, 0xFFFF) is -65536. LOWORD and HIWORD still return the words put in.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
// Red is in the lowest byte, the reverse of the usual RRGGBB notation: RGB(255, 128, 0) is
// 0x000080FF.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
// These three undo RGB: 0x000080FF gives 255, 128 and 0. Bits 24 to 31 are ignored.
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// A resource named by number.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
// Tells a number from a string by its value alone, without reading through the pointer. A null
// pointer counts as the number 0, so a caller that treats null differently must test for it first.
inline bool IS_INTRESOURCE(LPCSTR p) { return reinterpret_cast<uintptr_t>(p) <= 0xFFFF; }

// Virtual keys.
constexpr WORD VK_LBUTTON = 0x01;
constexpr WORD VK_RBUTTON = 0x02;
constexpr WORD VK_MBUTTON = 0x04;
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
// The arrows run Left, Up, Right, Down, so they do not form horizontal and vertical pairs. Letter
// and digit keys need no names, as their codes are their ASCII capitals and digits.
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_F1 = 0x70;
// Function keys are consecutive, Fn being VK_F1 + n - 1: F4 is 0x73, F12 is 0x7B and F24 is 0x87.
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F12 = 0x7B;
// The rest of the keyboard, Japanese keys among it.
constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_KANA = 0x15;
constexpr WORD VK_KANJI = 0x19;
constexpr WORD VK_CONVERT = 0x1C;
constexpr WORD VK_NONCONVERT = 0x1D;
constexpr WORD VK_SELECT = 0x29;
constexpr WORD VK_EXECUTE = 0x2B;
constexpr WORD VK_SNAPSHOT = 0x2C;
constexpr WORD VK_HELP = 0x2F;
constexpr WORD VK_LWIN = 0x5B;
constexpr WORD VK_RWIN = 0x5C;
constexpr WORD VK_APPS = 0x5D;
// Keypad digits are consecutive up to 0x69, just before VK_MULTIPLY.
constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SEPARATOR = 0x6C;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_F13 = 0x7C;
constexpr WORD VK_F24 = 0x87;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;
constexpr WORD VK_OEM_1 = 0xBA;       // ;
constexpr WORD VK_OEM_PLUS = 0xBB;    // =
constexpr WORD VK_OEM_COMMA = 0xBC;   // ,
constexpr WORD VK_OEM_MINUS = 0xBD;   // -
constexpr WORD VK_OEM_PERIOD = 0xBE;  // .
constexpr WORD VK_OEM_2 = 0xBF;       // /
constexpr WORD VK_OEM_3 = 0xC0;       // ` (@ on a Japanese keyboard)
constexpr WORD VK_OEM_4 = 0xDB;       // [
constexpr WORD VK_OEM_5 = 0xDC;       // \ (the yen key)
constexpr WORD VK_OEM_6 = 0xDD;       // ]
constexpr WORD VK_OEM_7 = 0xDE;       // ' (^ on a Japanese keyboard)
constexpr WORD VK_OEM_102 = 0xE2;     // the key left of the right Shift (ro)
// A key the keyboard driver has no code for.
constexpr WORD VK_NOCODE = 0xFF;

// Key-state bits in the lParam of keyboard messages.
constexpr LPARAM KF_ALTDOWN_LPARAM = 0x20000000;
constexpr LPARAM KF_REPEAT_LPARAM = 0x40000000;  // the key was down before: a repeat
// Bits 31 and 30: the key is going up and was down before. Combine and test it as a mask, because
// the value is positive in a 64-bit LPARAM but negative in a 32-bit one.
constexpr LPARAM KF_UP_LPARAM = static_cast<LPARAM>(0xC0000000u);
