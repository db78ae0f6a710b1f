// The dialog manager: dialogs from the program's templates, the modal loop,
// the default dialog procedure and the dialog keyboard interface.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/modal_loop.h"
#include "platform/user/system_menu.h"
#include "platform/user/window_manager.h"

using layer::Rect;
using layer::user::DialogData;
using layer::user::Window;
using layer::user::WindowManager;

namespace {

constexpr const char* kDialogClass = "#32770";
constexpr WORD DC_HASDEFID = 0x534B;
constexpr int kBaseUnitX = 8;
constexpr int kBaseUnitY = 16;

WindowManager& Wm() { return WindowManager::current(); }

DialogData* DataOf(HWND dialog) {
    Window* w = Wm().find(dialog);
    return w ? w->dialog.get() : nullptr;
}

int DluX(int v) { return v * kBaseUnitX / 4; }
int DluY(int v) { return v * kBaseUnitY / 8; }

const layer::DialogTemplate* FindTemplate(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    const layer::ModuleResources* res = Wm().resources(instance);
    if (!res) return nullptr;
    for (const layer::DialogTemplate& t : res->dialogs)
        if (t.id == id) return &t;
    return nullptr;
}

bool IsChildOf(HWND parent, HWND hwnd) {
    Window* w = Wm().find(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return true;
        w = Wm().find(w->parent);
    }
    return false;
}

UINT DlgCode(HWND control, const MSG* msg) {
    return static_cast<UINT>(SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsPushButton(HWND hwnd) {
    UINT code = DlgCode(hwnd, nullptr);
    return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

HWND FirstTabStop(HWND dialog) {
    Window* d = Wm().find(dialog);
    if (!d) return 0;
    for (HWND c : d->children) {
        Window* w = Wm().find(c);
        if (w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return c;
    }
    return 0;
}

// The default push button follows the focus: a push button with the focus is
// the default, otherwise the dialog's default identifier is.
void ShowDefaultButton(HWND dialog, HWND focus) {
    DialogData* d = DataOf(dialog);
    Window* dw = Wm().find(dialog);
    if (!d || !dw) return;
    HWND def = (focus && IsPushButton(focus)) ? focus : GetDlgItem(dialog, d->defId);
    for (HWND c : dw->children) {
        if (!IsPushButton(c)) continue;
        bool isDef = c == def;
        bool wasDef = DlgCode(c, nullptr) & DLGC_DEFPUSHBUTTON;
        if (isDef != wasDef) SendMessage(c, BM_SETSTYLE, isDef ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void FocusControl(HWND dialog, HWND control) {
    if (!control) return;
    ShowDefaultButton(dialog, control);
    SetFocus(control);
    if (DlgCode(control, nullptr) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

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
        UINT code = DlgCode(children[i], nullptr);
        if (code & DLGC_STATIC) {
            // A label or group box passes the focus on to the next control that takes it.
            for (size_t j = i + 1; j < children.size(); ++j) {
                Window* n = Wm().find(children[j]);
                if (n && (n->style & WS_TABSTOP) && (n->style & WS_VISIBLE) && !(n->style & WS_DISABLED)) {
                    FocusControl(dialog, children[j]);
                    return true;
                }
            }
            return true;
        }
        FocusControl(dialog, children[i]);
        if (code & DLGC_BUTTON) PressButton(dialog, children[i]);
        return true;
    }
    return false;
}

}  // namespace

namespace layer::user {

void RegisterDialogClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefDlgProc;
    wc.lpszClassName = kDialogClass;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    RegisterClass(&wc);
}

}  // namespace layer::user

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogData* d = DataOf(dialog);
    if (!d) return DefWindowProc(dialog, message, wParam, lParam);
    d->msgResult = 0;
    BOOL handled = d->proc ? d->proc(dialog, message, wParam, lParam) : FALSE;
    d = DataOf(dialog);
    if (!d) return 0;
    if (handled) {
        switch (message) {
            case WM_INITDIALOG:
            case WM_CTLCOLOR:
                return handled;
            default:
                return d->msgResult;
        }
    }
    switch (message) {
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(dialog, &r);
            layer::user::FillSolid(static_cast<HDC>(wParam), r, layer::user::kFace);
            return 1;
        }
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return 0;
            }
            PostMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (IsChildOf(dialog, f)) d->savedFocus = f;
            } else {
                HWND f = IsWindow(d->savedFocus) ? d->savedFocus : FirstTabStop(dialog);
                if (f) FocusControl(dialog, f);
            }
            return 0;
        case WM_SETFOCUS: {
            HWND f = IsWindow(d->savedFocus) ? d->savedFocus : FirstTabStop(dialog);
            if (f) FocusControl(dialog, f);
            return 0;
        }
        case WM_NEXTDLGCTL: {
            HWND target;
            if (LOWORD(lParam))
                target = static_cast<HWND>(wParam);
            else
                target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
            FocusControl(dialog, target);
            return 0;
        }
        case DM_SETDEFID: {
            d->defId = wParam;
            HWND f = GetFocus();
            ShowDefaultButton(dialog, IsChildOf(dialog, f) ? f : 0);
            return TRUE;
        }
        case DM_GETDEFID:
            return MAKELONG(d->defId, DC_HASDEFID);
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                Window* w = Wm().find(dialog);
                if (w && !layer::user::SystemCommandEnabled(*w, SC_CLOSE)) return 0;
                SendMessage(dialog, WM_CLOSE, 0, 0);
                return 0;
            }
            return DefWindowProc(dialog, message, wParam, lParam);
        case WM_SYSCHAR:
            if (HandleMnemonic(dialog, static_cast<char>(wParam))) return 0;
            return DefWindowProc(dialog, message, wParam, lParam);
        default:
            return DefWindowProc(dialog, message, wParam, lParam);
    }
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || (msg->hwnd != dialog && !IsChildOf(dialog, msg->hwnd))) return FALSE;
    HWND focus = GetFocus();
    HWND control = IsChildOf(dialog, focus) ? focus : msg->hwnd;
    switch (msg->message) {
        case WM_KEYDOWN: {
            UINT code = DlgCode(control, msg);
            if (code & DLGC_WANTALLKEYS) break;
            switch (msg->wParam) {
                case VK_TAB:
                    if (code & DLGC_WANTTAB) break;
                    SendMessage(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    if (code & DLGC_WANTARROWS) break;
                    bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND next = GetNextDlgGroupItem(dialog, control, back);
                    if (next && next != control) {
                        // A radio button reached by an arrow is chosen, the others of its group cleared.
                        FocusControl(dialog, next);
                        if (DlgCode(next, nullptr) & DLGC_RADIOBUTTON) PressButton(dialog, next);
                    }
                    return TRUE;
                }
                case VK_RETURN: {
                    HWND button = IsPushButton(control) ? control : 0;
                    if (!button) {
                        DialogData* d = DataOf(dialog);
                        WORD id = d ? d->defId : static_cast<WORD>(IDOK);
                        button = GetDlgItem(dialog, id);
                        if (!button) {
                            SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(0, BN_CLICKED));
                            return TRUE;
                        }
                    }
                    ClickButton(dialog, button);
                    return TRUE;
                }
                case VK_ESCAPE: {
                    // Ctrl+Esc is the system's task list, not Cancel.
                    if (GetKeyState(VK_CONTROL) < 0) break;
                    HWND cancel = GetDlgItem(dialog, IDCANCEL);
                    if (cancel && !IsWindowEnabled(cancel)) return TRUE;
                    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
                    return TRUE;
                }
                default:
                    break;
            }
            break;
        }
        case WM_CHAR: {
            UINT code = DlgCode(control, msg);
            if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
            if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) return TRUE;
            // The second byte of a double-byte character is no mnemonic,
            // though it may read as a letter.
            DialogData* d = DataOf(dialog);
            if (d && d->trailByteNext) {
                d->trailByteNext = false;
                break;
            }
            if (IsDBCSLeadByte(static_cast<BYTE>(msg->wParam))) {
                if (d) d->trailByteNext = true;
                break;
            }
            if (HandleMnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
            break;
        }
        case WM_SYSCHAR:
            if (HandleMnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
            break;
        default:
            break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    return DialogBoxParam(instance, templateName, owner, dialogProc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM param) {
    const layer::DialogTemplate* t = FindTemplate(instance, templateName);
    if (!t) return -1;
    return layer::user::RunModalDialog(instance, *t, owner, dialogProc, param, MSGF_DIALOGBOX);
}

int layer::user::RunModalDialog(HINSTANCE instance, const layer::DialogTemplate& t, HWND owner,
                                DLGPROC dialogProc, LPARAM param, int filterCode) {
    WindowManager& wm = Wm();
    Window* ownerWindow = wm.find(owner);
    // The dialog's client area is the template's rectangle, from the owner's
    // client origin (or the screen's), the frame around it.
    Rect client{DluX(t.x), DluY(t.y), DluX(t.x + t.cx), DluY(t.y + t.cy)};
    if (ownerWindow && !(t.style & DS_ABSALIGN)) {
        Rect oc = wm.clientInScreen(*wm.topLevelOf(ownerWindow));
        client = client.offset(oc.left, oc.top);
    }
    DWORD style = (t.style & ~WS_VISIBLE & ~WS_CHILD) | WS_POPUP;
    DWORD exStyle = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    Rect in = wm.insets(probe);
    Rect frame{client.left - in.left, client.top - in.top, client.right + in.right, client.bottom + in.bottom};
    const layer::user::WindowClass* cls = wm.findClass(kDialogClass);
    HWND dialog = wm.createWindow(exStyle, *cls, t.caption, style, frame, owner, 0, instance, nullptr);
    if (!dialog) return -1;
    Window* dw = wm.find(dialog);
    dw->dialog = std::make_unique<DialogData>();
    for (const layer::DialogItemTemplate& item : t.items) {
        Rect r{DluX(item.x), DluY(item.y), DluX(item.x + item.cx), DluY(item.y + item.cy)};
        const layer::user::WindowClass* ic = wm.findClass(item.className);
        HWND c = ic ? wm.createWindow(0, *ic, item.text, item.style | WS_CHILD | WS_VISIBLE, r, dialog,
                                      static_cast<WORD>(item.id), instance, nullptr)
                    : 0;
        if (!c) {
            DestroyWindow(dialog);
            return -1;
        }
    }
    dw = wm.find(dialog);
    // The procedure comes last, so it first hears of the dialog at WM_INITDIALOG.
    dw->dialog->proc = dialogProc;
    for (HWND c : dw->children)
        if (DlgCode(c, nullptr) & DLGC_DEFPUSHBUTTON) dw->dialog->defId = wm.find(c)->id;

    bool ownerWasEnabled = ownerWindow && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    HWND first = FirstTabStop(dialog);
    if (SendMessage(dialog, WM_INITDIALOG, first, param) && first && IsWindow(first)) FocusControl(dialog, first);
    DialogData* d = DataOf(dialog);
    if (d && !d->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        if (GetActiveWindow() != dialog) SetActiveWindow(dialog);
    }

    // The run ending ends the dialog with it.
    auto ended = [dialog] {
        DialogData* data = DataOf(dialog);
        return !data || data->ended;
    };
    if (!ended()) {
        RunModalLoop([&](MSG& msg) {
            if (!CallMsgFilter(&msg, filterCode) && !IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            return ended();
        });
    }
    d = DataOf(dialog);
    int result = (d && d->ended) ? d->result : -1;
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    layer::FlushProfileWrites();
    return result;
}

void EndDialog(HWND dialog, int result) {
    DialogData* d = DataOf(dialog);
    if (!d || d->ended) return;
    d->ended = true;
    d->result = result;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* d = Wm().find(dialog);
    if (!d) return 0;
    for (HWND c : d->children) {
        Window* w = Wm().find(c);
        if (w && w->id == static_cast<WORD>(id)) return c;
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Wm().find(hwnd);
    return w ? static_cast<int16_t>(w->id) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) { SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferMax) {
    if (buffer && bufferMax > 0) buffer[0] = '\0';
    return GetWindowText(GetDlgItem(dialog, id), buffer, bufferMax);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char text[32];
    GetDlgItemText(dialog, id, text, sizeof text);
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
        if (v > (isSigned ? 32768 : 65535)) return 0;
    }
    while (*p == ' ') ++p;
    if (*p != '\0') return 0;
    if (negative) v = -v;
    if (isSigned && v > 32767) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) CheckDlgButton(dialog, id, id == checkId);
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
        if (w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return c;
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
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !(DlgCode(kids[k], nullptr) & DLGC_STATIC))
            return kids[k];
    }
    return control;
}

LONG GetDialogBaseUnits() { return MAKELONG(kBaseUnitX, kBaseUnitY); }

void MapDialogRect(HWND, RECT* rect) {
    if (!rect) return;
    rect->left = static_cast<int16_t>(DluX(rect->left));
    rect->right = static_cast<int16_t>(DluX(rect->right));
    rect->top = static_cast<int16_t>(DluY(rect->top));
    rect->bottom = static_cast<int16_t>(DluY(rect->bottom));
}
