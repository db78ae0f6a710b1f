// The saver window's base behaviour: the input method and the cursor off,
// no letting go of the activation, and any key, button or movement of more
// than three pixels asking to close, through the password check.
#include "shell/shell.h"

namespace {

// Module state, named as all of the program's is (settings.h).
struct SaverBaseState {
    BOOL previousIme;  // the input method was on before WM_CREATE
    BOOL referenceTaken;
    POINT reference;  // the cursor when the first movement came
    BOOL closing;     // a check runs or the window is closing
};
SaverBaseState SaverBase;

LRESULT CloseAttempt(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (SaverBase.closing) return 0;
    SaverBase.closing = TRUE;
    if (CheckPassword(hwnd)) {
        PostMessage(hwnd, WM_CLOSE, 0, 0);
    } else {
        SaverBase.closing = FALSE;
        SetFocus(hwnd);
        if (message == WM_MOUSEMOVE) SaverBase.referenceTaken = FALSE;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT MovementTest(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!SaverBase.referenceTaken) {
        GetCursorPos(&SaverBase.reference);
        SaverBase.referenceTaken = TRUE;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    POINT p;
    GetCursorPos(&p);
    int16_t dx = static_cast<int16_t>(p.x - SaverBase.reference.x);
    int16_t dy = static_cast<int16_t>(p.y - SaverBase.reference.y);
    int16_t distance = static_cast<int16_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
    if (distance > 3) return CloseAttempt(hwnd, message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Moves the cursor a pixel up and to the right, or up and to the left where
// the screen's corner holds it.
void NudgeCursor() {
    POINT p;
    GetCursorPos(&p);
    p.x = static_cast<int16_t>(p.x + 1);
    p.y = static_cast<int16_t>(p.y + 1);
    SetCursorPos(p.x, p.y);
    POINT q;
    GetCursorPos(&q);
    if (q.x != p.x && q.y != p.y) p.x = static_cast<int16_t>(p.x - 2);
    p.y = static_cast<int16_t>(p.y - 2);
    SetCursorPos(p.x, p.y);
}

}  // namespace

LRESULT SaverBaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            SaverBase.previousIme = WINNLSEnableIME(0, FALSE);
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_DESTROY:
            if (SaverBase.previousIme) WINNLSEnableIME(0, TRUE);
            PostQuitMessage(0);
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_SETCURSOR: SetCursor(0); return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_NCACTIVATE:
            if (wParam == 0 && !SaverBase.closing) return 0;
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
            if (wParam != 0) return DefWindowProc(hwnd, message, wParam, lParam);
            return MovementTest(hwnd, message, wParam, lParam);
        case WM_MOUSEMOVE: return MovementTest(hwnd, message, wParam, lParam);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: return CloseAttempt(hwnd, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: NudgeCursor(); return CloseAttempt(hwnd, message, wParam, lParam);
        case WM_SYSCOMMAND:
            if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
            return DefWindowProc(hwnd, message, wParam, lParam);
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
