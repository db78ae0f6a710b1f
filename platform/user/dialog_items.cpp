// The calls on a dialog's items: found by identifier, their text and
// numbers, check boxes and radio buttons.
#include <cstdio>

#include "platform/user/dialog_internal.h"
#include "platform/user/window_manager.h"

using layer::user::Window;

namespace {

// Reaches a dialog's controls by identifier: GetDlgItem scans the direct children, and the text,
// number and check calls go through it to a window text call or a message. Numbers travel as the
// control's text, formatted and parsed here. Nothing is cached, so each call searches again.
layer::user::WindowManager& Wm() { return layer::user::WindowManager::current(); }

}  // namespace

HWND GetDlgItem(HWND dialog, int id) {
    Window* d = Wm().find(dialog);
    if (!d) return 0;
    for (HWND c : d->children) {
        Window* w = Wm().find(c);
        // Compared as 16 bits, so -1 finds a control stored with 0xFFFF; among duplicates the
        // first child wins.
        if (w && w->id == static_cast<WORD>(id)) return c;
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Wm().find(hwnd);
    // Sign-extended: a stored 0xFFFF comes back as -1.
    return w ? static_cast<int16_t>(w->id) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) { SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferMax) {
    // Emptied first, so GetDlgItemInt parses an empty string if nothing gets copied.
    if (buffer && bufferMax > 0) buffer[0] = '\0';
    return GetWindowText(GetDlgItem(dialog, id), buffer, bufferMax);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    // Signed values keep their low 16 bits: 65535 is written as "-1".
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char text[32];
    GetDlgItemText(dialog, id, text, sizeof text);
    // Cleared up front, so every early return below reports failure.
    if (translated) *translated = FALSE;
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return 0;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Tested at each digit, before v can overflow; 32768 passes here for the sake of "-32768".
        if (v > (isSigned ? 32768 : 65535)) return 0;
    }
    while (*p == ' ') ++p;
    if (*p != '\0') return 0;
    if (negative) v = -v;
    // Turns away a positive 32768, which the loop let through.
    if (isSigned && v > 32767) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    // Both ends are included; a checkId outside the range clears the whole group.
    for (int id = firstId; id <= lastId; ++id) CheckDlgButton(dialog, id, id == checkId);
}
