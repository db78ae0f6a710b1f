// The dialog manager: dialogs from the program's templates, the modal loop
// and the default dialog procedure. The dialog keyboard interface is in
// dialog_keys.cpp, the calls on a dialog's items in dialog_items.cpp.
#include <algorithm>

#include "platform/kernel/profile.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/modal_loop.h"
#include "platform/user/monitor.h"
#include "platform/user/system_menu.h"
#include "platform/user/window_manager.h"

using layer::Rect;
using layer::user::DialogCode;
using layer::user::DialogData;
using layer::user::DialogDataOf;
using layer::user::FocusDialogControl;
using layer::user::HandleMnemonic;
using layer::user::IsInDialog;
using layer::user::Window;
using layer::user::WindowManager;

namespace {

// Builds dialogs from templates, runs them modally and gives them their default and keyboard
// behaviour. RunModalDialog creates the window, attaches its DialogData, creates the controls,
// disables the owner and pumps messages until EndDialog sets the ended flag that the loop watches.
// The pump offers messages to IsDialogMessage, which turns navigation keys into focus moves and
// WM_COMMAND and dispatches the rest itself. DefDlgProc lets the program's procedure answer first
// and supplies defaults for what it declines. Both rely on the focus and on the default button id
// and saved focus in DialogData, which vanishes with its window, so it is looked up again after
// calls that may destroy the dialog.
constexpr const char* kDialogClass = "#32770";
// High word of the DM_GETDEFID reply; it tells the sender that the low word holds a default id.
constexpr WORD DC_HASDEFID = 0x534B;
// Four horizontal or eight vertical dialog units make one base unit, so with 8 and 16 a dialog
// unit is two pixels in both directions.
constexpr int kBaseUnitX = 8;
constexpr int kBaseUnitY = 16;

WindowManager& Wm() { return WindowManager::current(); }

// Multiplying before dividing keeps the fraction until the end: 5 units give 5 * 8 / 4 = 10
// pixels.
int DluX(int v) { return v * kBaseUnitX / 4; }
int DluY(int v) { return v * kBaseUnitY / 8; }

// Templates are found by integer id alone; a string name yields null, which DialogBoxParam reports
// as -1.
const layer::DialogTemplate* FindTemplate(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    const layer::ModuleResources* res = Wm().resources(instance);
    if (!res) return nullptr;
    for (const layer::DialogTemplate& t : res->dialogs)
        if (t.id == id) return &t;
    return nullptr;
}

}  // namespace

namespace layer::user {

DialogData* DialogDataOf(HWND dialog) {
    Window* w = Wm().find(dialog);
    return w ? w->dialog.get() : nullptr;
}

UINT DialogCode(HWND control, const MSG* msg) {
    return static_cast<UINT>(SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsInDialog(HWND dialog, HWND hwnd) {
    Window* w = Wm().find(hwnd);
    while (w && w->isChild()) {
        if (w->parent == dialog) return true;
        w = Wm().find(w->parent);
    }
    return false;
}

bool TakesTabStop(const Window& w) {
    return (w.style & WS_TABSTOP) && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED);
}

bool IsPushButton(HWND hwnd) { return DialogCode(hwnd, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

namespace {

// The default push button follows the focus: a push button with the focus is
// the default, otherwise the dialog's default identifier is.
void ShowDefaultButton(HWND dialog, HWND focus) {
    DialogData* d = DialogDataOf(dialog);
    Window* dw = Wm().find(dialog);
    if (!d || !dw) return;
    HWND def = (focus && IsPushButton(focus)) ? focus : GetDlgItem(dialog, d->defId);
    for (HWND c : dw->children) {
        if (!IsPushButton(c)) continue;
        bool isDef = c == def;
        bool wasDef = DialogCode(c, nullptr) & DLGC_DEFPUSHBUTTON;
        if (isDef != wasDef) SendMessage(c, BM_SETSTYLE, isDef ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

}  // namespace

void FocusDialogControl(HWND dialog, HWND control) {
    if (!control) return;
    ShowDefaultButton(dialog, control);
    SetFocus(control);
    if (DialogCode(control, nullptr) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// Has to run before the first RunModalDialog, which looks this class up by name to create its
// window.
void RegisterDialogClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefDlgProc;
    wc.lpszClassName = kDialogClass;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    RegisterClass(&wc);
}

}  // namespace layer::user

namespace {

// The focus among the controls: kept while the dialog is inactive and given
// back when it is active again, moved on by WM_NEXTDLGCTL, the default push
// button following it.
LRESULT FocusMessage(HWND dialog, DialogData& d, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (IsInDialog(dialog, f)) d.savedFocus = f;
                return 0;
            }
            [[fallthrough]];
        case WM_SETFOCUS: {
            HWND f = IsWindow(d.savedFocus) ? d.savedFocus : GetNextDlgTabItem(dialog, 0, FALSE);
            if (f) FocusDialogControl(dialog, f);
            return 0;
        }
        case WM_NEXTDLGCTL: {
            bool toControl = LOWORD(lParam) != 0;
            FocusDialogControl(
                dialog, toControl ? static_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0));
            return 0;
        }
        case DM_SETDEFID: {
            d.defId = wParam;
            HWND f = GetFocus();
            layer::user::ShowDefaultButton(dialog, IsInDialog(dialog, f) ? f : 0);
            return TRUE;
        }
        default: return 0;
    }
}

}  // namespace

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogData* d = DialogDataOf(dialog);
    if (!d) return DefWindowProc(dialog, message, wParam, lParam);
    d->msgResult = 0;
    BOOL handled = d->proc ? d->proc(dialog, message, wParam, lParam) : FALSE;
    d = DialogDataOf(dialog);
    if (!d) return 0;
    if (handled) {
        switch (message) {
            case WM_INITDIALOG:
            case WM_CTLCOLOR: return handled;
            default: return d->msgResult;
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
        case WM_SETFOCUS:
        case WM_NEXTDLGCTL:
        case DM_SETDEFID: return FocusMessage(dialog, *d, message, wParam, lParam);
        case DM_GETDEFID: return MAKELONG(d->defId, DC_HASDEFID);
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
        default: return DefWindowProc(dialog, message, wParam, lParam);
    }
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc) {
    return DialogBoxParam(instance, templateName, owner, dialogProc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM param) {
    const layer::DialogTemplate* t = FindTemplate(instance, templateName);
    if (!t) return -1;
    return layer::user::RunModalDialog(instance, *t, owner, dialogProc, param, MSGF_DIALOGBOX);
}

namespace {

// A dialog's frame moved onto the monitor that holds most of it (the
// owner's, or the pointer's, where none does): back where it would pass the
// right or the bottom edge, and then the left or the top.
Rect KeptOnItsMonitor(Rect frame, HWND owner) {
    const std::optional<size_t> holder = layer::user::MonitorHolding(frame);
    const Rect monitor = holder ? layer::user::Monitors()[*holder] : layer::user::MonitorArea(owner);
    frame = frame.offset(std::min(0, monitor.right - frame.right), std::min(0, monitor.bottom - frame.bottom));
    return frame.offset(std::max(0, monitor.left - frame.left), std::max(0, monitor.top - frame.top));
}

// The dialog's window and its controls, made from the template; its
// procedure comes last, so it first hears of the dialog at WM_INITDIALOG.
// 0 when any of them cannot be made.
HWND MakeDialog(HINSTANCE instance, const layer::DialogTemplate& t, HWND owner, DLGPROC dialogProc) {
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
    frame = KeptOnItsMonitor(frame, owner);
    const layer::user::WindowClass* cls = wm.findClass(kDialogClass);
    HWND dialog = wm.createWindow(exStyle, *cls, t.caption, style, frame, owner, 0, instance, nullptr);
    if (!dialog) return 0;
    wm.find(dialog)->dialog = std::make_unique<DialogData>();
    for (const layer::DialogItemTemplate& item : t.items) {
        Rect r{DluX(item.x), DluY(item.y), DluX(item.x + item.cx), DluY(item.y + item.cy)};
        const layer::user::WindowClass* ic = wm.findClass(item.className);
        HWND c = ic ? wm.createWindow(0, *ic, item.text, item.style | WS_CHILD | WS_VISIBLE, r, dialog,
                                      static_cast<WORD>(item.id), instance, nullptr)
                    : 0;
        if (!c) {
            DestroyWindow(dialog);
            return 0;
        }
    }
    Window* dw = wm.find(dialog);
    dw->dialog->proc = dialogProc;
    for (HWND c : dw->children)
        if (DialogCode(c, nullptr) & DLGC_DEFPUSHBUTTON) dw->dialog->defId = wm.find(c)->id;
    return dialog;
}

// Takes the messages until the dialog ends, or the run does and the dialog
// ends with it.
void RunDialogLoop(HWND dialog, int filterCode) {
    auto ended = [dialog] {
        DialogData* data = DialogDataOf(dialog);
        return !data || data->ended;
    };
    if (ended()) return;
    layer::user::RunModalLoop([&](MSG& msg) {
        if (!CallMsgFilter(&msg, filterCode) && !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return ended();
    });
}

}  // namespace

int layer::user::RunModalDialog(HINSTANCE instance, const layer::DialogTemplate& t, HWND owner, DLGPROC dialogProc,
                                LPARAM param, int filterCode) {
    HWND dialog = MakeDialog(instance, t, owner, dialogProc);
    if (!dialog) return -1;
    bool ownerWasEnabled = Wm().find(owner) && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
    if (SendMessage(dialog, WM_INITDIALOG, first, param) && first && IsWindow(first)) FocusDialogControl(dialog, first);
    DialogData* d = DialogDataOf(dialog);
    if (d && !d->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        if (GetActiveWindow() != dialog) SetActiveWindow(dialog);
    }
    RunDialogLoop(dialog, filterCode);
    d = DialogDataOf(dialog);
    int result = (d && d->ended) ? d->result : -1;
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    // A dialog that ended before it showed (at WM_INITDIALOG, after a message
    // box perhaps) had no activation to hand back: its owner takes it.
    if (!GetActiveWindow() && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
    layer::FlushProfileWrites();
    return result;
}

void EndDialog(HWND dialog, int result) {
    DialogData* d = DialogDataOf(dialog);
    if (!d || d->ended) return;
    d->ended = true;
    d->result = result;
}

LONG GetDialogBaseUnits() { return MAKELONG(kBaseUnitX, kBaseUnitY); }

// Converts in place; the dialog handle is unused because all dialogs share the same base units.
void MapDialogRect(HWND, RECT* rect) {
    if (!rect) return;
    rect->left = static_cast<int16_t>(DluX(rect->left));
    rect->right = static_cast<int16_t>(DluX(rect->right));
    rect->top = static_cast<int16_t>(DluY(rect->top));
    rect->bottom = static_cast<int16_t>(DluY(rect->bottom));
}
