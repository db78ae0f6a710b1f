/*
 * Writes one line of text to a stream for a listed window message, and nothing while no stream is
 * set. SpyMessage asks Name for the message's label, drops the message if there is none, then asks
 * HidesTyping whether wParam is to be printed as 0. The stream pointer is the only state and is
 * not owned here, so a stream must outlive its use or be replaced through SetSpy, with null to
 * stop the output.
 */
#include "platform/user/spy.h"

#include "platform/kernel/kernel.h"
#include "platform/user/window_manager.h"

namespace layer::user {

namespace {

std::ostream* g_spy = nullptr;

// The messages worth seeing; painting and the dialog manager's questions are left out.
const char* Name(UINT m) {
    switch (m) {
        case WM_CREATE: return "WM_CREATE";
        case WM_DESTROY: return "WM_DESTROY";
        case WM_ACTIVATE: return "WM_ACTIVATE";
        case WM_SETFOCUS: return "WM_SETFOCUS";
        case WM_KILLFOCUS: return "WM_KILLFOCUS";
        case WM_CLOSE: return "WM_CLOSE";
        case WM_ACTIVATEAPP: return "WM_ACTIVATEAPP";
        case WM_NCACTIVATE: return "WM_NCACTIVATE";
        case WM_KEYDOWN: return "WM_KEYDOWN";
        case WM_KEYUP: return "WM_KEYUP";
        case WM_CHAR: return "WM_CHAR";
        case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
        case WM_SYSKEYUP: return "WM_SYSKEYUP";
        case WM_SYSCHAR: return "WM_SYSCHAR";
        case WM_INITDIALOG: return "WM_INITDIALOG";
        case WM_COMMAND: return "WM_COMMAND";
        case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
        case WM_TIMER: return "WM_TIMER";
        case WM_DISPLAYCHANGE: return "WM_DISPLAYCHANGE";
        case WM_HSCROLL: return "WM_HSCROLL";
        case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
        case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
        case WM_LBUTTONUP: return "WM_LBUTTONUP";
        case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
        case WM_RBUTTONUP: return "WM_RBUTTONUP";
        case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
        case WM_MBUTTONUP: return "WM_MBUTTONUP";
        case WM_QUERYNEWPALETTE: return "WM_QUERYNEWPALETTE";
        case WM_PALETTECHANGED: return "WM_PALETTECHANGED";
        // The registered range is tested first, as it lies above WM_USER too. With WM_USER at
        // 0x400, 0x4FF is "user" while 0x500 gets null and is not printed.
        default: return m >= 0xC000 ? "registered" : m >= WM_USER && m < WM_USER + 0x100 ? "user" : nullptr;
    }
}

// The keys that type characters: space, digits, letters, the number pad
// and the punctuation keys.
bool TypesCharacter(WPARAM vk) {
    return vk == VK_SPACE || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || (vk >= 0x60 && vk <= 0x6F) ||
           (vk >= 0xBA && vk <= 0xE2);
}

// What is typed into a password edit stays out of the spy's lines: its
// characters, and the keys that typed them, show as 0.
bool HidesTyping(HWND hwnd, const char* className, UINT message, WPARAM wParam) {
    bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    // Key messages carry a key code and character messages the character itself, so only keys need
    // the TypesCharacter test; Enter or Tab keeps its code.
    if (message != WM_CHAR && message != WM_SYSCHAR && !(key && TypesCharacter(wParam))) return false;
    const Window* w = FindWindow(hwnd);
    // Low style bits mean different things to different classes, so the ES_PASSWORD bit counts
    // only together with the edit class name, compared without regard to case.
    return w && (w->style & ES_PASSWORD) && lstrcmpi(className, "edit") == 0;
}

}  // namespace

void SetSpy(std::ostream* out) { g_spy = out; }

void SpyMessage(uint64_t now, HWND hwnd, const char* className, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_spy) return;
    const char* name = Name(message);
    if (!name) return;
    *g_spy << now << ' ' << hwnd << ' ' << className << ' ' << name;
    // "user" and "registered" each stand for many messages, so the number tells them apart: 0x401
    // shows as "user:1025".
    if (message >= WM_USER) *g_spy << ':' << message;
    *g_spy << ' ' << (HidesTyping(hwnd, className, message, wParam) ? 0 : wParam) << ' ' << lParam << '\n';
}

}  // namespace layer::user
