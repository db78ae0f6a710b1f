// The dialog keyboard interface: Tab and Shift+Tab from one tab stop to the
// next, the arrows within a group (choosing a radio button), Enter for the
// default push button, Escape for Cancel, and a control's underlined letter,
// typed alone where the focused control takes no characters or with Alt.
#include <algorithm>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/window_manager.h"

namespace layer::user {

namespace {

WindowManager& Wm() { return WindowManager::current(); }

// The character after the '&' of a control's text, upper-cased; 0 if none.
char Mnemonic(HWND control) {
    Window* w = Wm().find(control);
    if (!w) return 0;
    const std::string& t = w->text;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (IsDBCSLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == '&') {
            char m = t[i + 1];
            if (m == '&') {
                ++i;
                continue;
            }
            return layer::text::UpperAscii(m);
        }
    }
    return 0;
}

void ClickButton(HWND dialog, HWND button) {
    Window* w = Wm().find(button);
    if (!w || (w->style & WS_DISABLED)) return;
    SendMessage(dialog, WM_COMMAND, w->id, MAKELPARAM(button, BN_CLICKED));
}

// A button chosen from the keyboard acts as clicked: an automatic check box
// or radio button checks itself before the dialog hears BN_CLICKED.
void PressButton(HWND dialog, HWND button) {
    Window* w = Wm().find(button);
    if (!w || (w->style & WS_DISABLED)) return;
    if (!layer::user::ClickButtonControl(button)) ClickButton(dialog, button);
}

// Enter clicks the focused push button, or else the default one; with no
// such button the dialog hears of it all the same.
void EnterKey(HWND dialog, HWND control) {
    HWND button = IsPushButton(control) ? control : 0;
    if (!button) {
        DialogData* d = DialogDataOf(dialog);
        WORD id = d ? d->defId : static_cast<WORD>(IDOK);
        button = GetDlgItem(dialog, id);
        if (!button) {
            SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(0, BN_CLICKED));
            return;
        }
    }
    ClickButton(dialog, button);
}

// The dialog's keys, unless the control wants them: Tab and the arrows move
// the focus, Enter is the default button, Escape Cancel. True when taken.
bool DialogKey(HWND dialog, HWND control, const MSG* msg) {
    UINT code = DialogCode(control, msg);
    if (code & DLGC_WANTALLKEYS) return false;
    switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) return false;
            SendMessage(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) return false;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, control, back);
            if (next && next != control) {
                // A radio button reached by an arrow is chosen, the others of its group cleared.
                FocusDialogControl(dialog, next);
                if (DialogCode(next, nullptr) & DLGC_RADIOBUTTON) PressButton(dialog, next);
            }
            return true;
        }
        case VK_RETURN: EnterKey(dialog, control); return true;
        case VK_ESCAPE: {
            // Ctrl+Esc is the system's task list, not Cancel.
            if (GetKeyState(VK_CONTROL) < 0) return false;
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) return true;
            SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
            return true;
        }
        default: return false;
    }
}

// A character the control does not take: a mnemonic, or nothing at all.
// True when taken.
bool DialogChar(HWND dialog, HWND control, const MSG* msg) {
    UINT code = DialogCode(control, msg);
    if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return false;
    if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) return true;
    // The second byte of a double-byte character is no mnemonic, though it
    // may read as a letter.
    DialogData* d = DialogDataOf(dialog);
    if (d && d->trailByteNext) {
        d->trailByteNext = false;
        return false;
    }
    if (IsDBCSLeadByte(static_cast<BYTE>(msg->wParam))) {
        if (d) d->trailByteNext = true;
        return false;
    }
    return HandleMnemonic(dialog, static_cast<char>(msg->wParam));
}

}  // namespace

// Alt+letter, or a letter where the focused control takes no characters.
// The search starts after the focused control, so the same letter on two
// controls goes from one to the other.
bool HandleMnemonic(HWND dialog, char key) {
    Window* d = Wm().find(dialog);
    if (!d || key == 0) return false;
    key = layer::text::UpperAscii(key);
    std::vector<HWND> children = d->children;
    auto focused = std::find(children.begin(), children.end(), GetFocus());
    if (focused != children.end()) std::rotate(children.begin(), focused + 1, children.end());
    for (size_t i = 0; i < children.size(); ++i) {
        Window* w = Wm().find(children[i]);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) || Mnemonic(children[i]) != key) continue;
        UINT code = DialogCode(children[i], nullptr);
        if (code & DLGC_STATIC) {
            // A label or group box passes the focus on to the next control that takes it.
            for (size_t j = i + 1; j < children.size(); ++j) {
                Window* n = Wm().find(children[j]);
                if (n && TakesTabStop(*n)) {
                    FocusDialogControl(dialog, children[j]);
                    return true;
                }
            }
            return true;
        }
        FocusDialogControl(dialog, children[i]);
        if (code & DLGC_BUTTON) PressButton(dialog, children[i]);
        return true;
    }
    return false;
}

}  // namespace layer::user

using layer::user::DialogCode;
using layer::user::IsInDialog;
using layer::user::Window;
using layer::user::WindowManager;

using layer::user::Wm;

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || (msg->hwnd != dialog && !IsInDialog(dialog, msg->hwnd))) return FALSE;
    HWND focus = GetFocus();
    HWND control = IsInDialog(dialog, focus) ? focus : msg->hwnd;
    bool taken = false;
    switch (msg->message) {
        case WM_KEYDOWN: taken = layer::user::DialogKey(dialog, control, msg); break;
        case WM_CHAR: taken = layer::user::DialogChar(dialog, control, msg); break;
        case WM_SYSCHAR: taken = layer::user::HandleMnemonic(dialog, static_cast<char>(msg->wParam)); break;
        default: break;
    }
    if (taken) return TRUE;
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = Wm().find(dialog);
    if (!d || d->children.empty()) return 0;
    std::vector<HWND> order = d->children;
    if (previous) std::reverse(order.begin(), order.end());
    auto start = std::find(order.begin(), order.end(), control);
    size_t begin = start == order.end() ? order.size() - 1 : static_cast<size_t>(start - order.begin());
    for (size_t n = 1; n <= order.size(); ++n) {
        HWND c = order[(begin + n) % order.size()];
        Window* w = Wm().find(c);
        if (w && layer::user::TakesTabStop(*w)) return c;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = Wm().find(dialog);
    if (!d) return 0;
    const std::vector<HWND>& kids = d->children;
    auto it = std::find(kids.begin(), kids.end(), control);
    if (it == kids.end()) return control;
    // The group: from the control with WS_GROUP at or before this one up to
    // the next control with WS_GROUP.
    size_t i = static_cast<size_t>(it - kids.begin());
    size_t first = i;
    while (first > 0 && !(Wm().find(kids[first])->style & WS_GROUP)) --first;
    size_t last = i + 1;
    while (last < kids.size() && !(Wm().find(kids[last])->style & WS_GROUP)) ++last;
    size_t count = last - first;
    for (size_t n = 1; n < count; ++n) {
        size_t k = previous ? first + (i - first + count - n) % count : first + (i - first + n) % count;
        Window* w = Wm().find(kids[k]);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !(DialogCode(kids[k], nullptr) & DLGC_STATIC))
            return kids[k];
    }
    return control;
}
