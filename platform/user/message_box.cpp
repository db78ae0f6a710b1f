// MessageBox: a modal dialog that the layer lays out itself from the text,
// the icon and the buttons of its type, centred on the screen. Its modal
// loop tells the message filter hook MSGF_MESSAGEBOX.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/monitor.h"

namespace {

constexpr UINT kButtonsMask = 0x000F;
constexpr UINT kIconMask = 0x00F0;
constexpr int kIconId = 100;
constexpr int kTextId = 101;
// Dialog units.
constexpr int kMargin = 6;
constexpr int kIconSize = 16;
constexpr int kButtonWidth = 40;  // at least; wider where a label needs it
constexpr int kButtonHeight = 14;
// Pixels about a push button's label: its frames, the default's bold one,
// and within them the bevel and the focus rectangle.
constexpr int kButtonLabelMargin = 12;

struct ButtonOfBox {
    int id;
    const char* text;
};

// The ids are also what MessageBox returns, and the first entry becomes the default button.
// Unlisted button types fall back to a lone OK, so the list is never empty, which the width sum in
// MessageBox relies on.
std::vector<ButtonOfBox> ButtonsOf(UINT type) {
    switch (type & kButtonsMask) {
        case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "ｷｬﾝｾﾙ"}};
        case MB_YESNO: return {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}};
        default: return {{IDOK, "OK"}};
    }
}

// Zero stands for no icon; MessageBox then reserves no room for one and loads none.
WORD IconOf(UINT type) {
    switch (type & kIconMask) {
        case MB_ICONHAND: return IDI_HAND;
        case MB_ICONQUESTION: return IDI_QUESTION;
        case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
        case MB_ICONINFORMATION: return IDI_ASTERISK;
        default: return 0;
    }
}

// Measuring has to follow the same rules as the static that shows the text: DT_NOPREFIX pairs with
// SS_NOPREFIX, so an ampersand counts as a plain character in both.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

// The text's size in dialog units, wrapped to at most two thirds of the
// monitor's width and cut to what the monitor can hold.
SIZE MeasureText(const char* text, const layer::Rect& monitor) {
    LONG units = GetDialogBaseUnits();
    int baseX = LOWORD(units);
    int baseY = HIWORD(units);
    int maxWidth = monitor.width() * 2 / 3;
    int maxHeight = monitor.height() * 2 / 3;
    RECT r{0, 0, static_cast<int16_t>(maxWidth), 0};
    HDC hdc = GetDC(0);
    if (hdc) {
        DrawText(hdc, text, -1, &r, kTextFormat | DT_CALCRECT);
        ReleaseDC(0, hdc);
    }
    int width = std::min<int>(r.right - r.left, maxWidth);
    int height = std::clamp<int>(r.bottom - r.top, baseY, maxHeight);
    // Rounded up, so the static wraps the text exactly as measured.
    return SIZE{static_cast<int16_t>((width * 4 + baseX - 1) / baseX),
                static_cast<int16_t>((height * 8 + baseY - 1) / baseY)};
}

// The width in dialog units that holds the widest label of the buttons.
int ButtonWidth(const std::vector<ButtonOfBox>& buttons) {
    int baseX = LOWORD(GetDialogBaseUnits());
    int widest = 0;
    HDC hdc = GetDC(0);
    if (hdc) {
        for (const ButtonOfBox& b : buttons) {
            RECT r{0, 0, 0, 0};
            DrawText(hdc, b.text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
            widest = std::max<int>(widest, r.right - r.left);
        }
        ReleaseDC(0, hdc);
    }
    return std::max(kButtonWidth, ((widest + kButtonLabelMargin) * 4 + baseX - 1) / baseX);
}

// On the owner's monitor, or the pointer's.
void CentreOnMonitor(HWND box) {
    RECT r;
    GetWindowRect(box, &r);
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    const layer::Rect monitor = layer::user::MonitorArea(GetParent(box));
    MoveWindow(box, monitor.left + (monitor.width() - width) / 2, monitor.top + (monitor.height() - height) / 2, width,
               height, FALSE);
}

BOOL MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            if (lParam) SendDlgItemMessage(box, kIconId, STM_SETICON, static_cast<WPARAM>(lParam), 0);
            CentreOnMonitor(box);
            // A question without a way out must be answered.
            if (!GetDlgItem(box, IDCANCEL) && !GetDlgItem(box, IDOK))
                EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
            return TRUE;
        case WM_COMMAND: {
            int id = wParam;
            if (id == IDCANCEL && !GetDlgItem(box, IDCANCEL)) {
                // Escape and the close command: Cancel, or OK where OK is the only answer.
                if (!GetDlgItem(box, IDOK)) return TRUE;
                id = IDOK;
            }
            EndDialog(box, id);
            return TRUE;
        }
        default: return FALSE;
    }
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const char* body = text ? text : "";
    std::vector<ButtonOfBox> buttons = ButtonsOf(type);
    WORD icon = IconOf(type);
    SIZE textSize = MeasureText(body, layer::user::MonitorArea(owner));

    int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
    int textTop = kMargin + (icon ? std::max(0, (kIconSize - textSize.cy) / 2) : 0);
    int contentBottom = std::max(textTop + textSize.cy, icon ? kMargin + kIconSize : 0);
    int buttonWidth = ButtonWidth(buttons);
    int buttonsWidth = static_cast<int>(buttons.size()) * buttonWidth + static_cast<int>(buttons.size() - 1) * kMargin;
    int width = std::max(textLeft + textSize.cx + kMargin, buttonsWidth + 2 * kMargin);
    int buttonsTop = contentBottom + kMargin;
    int height = buttonsTop + kButtonHeight + kMargin;

    std::vector<layer::DialogItemTemplate> items;
    if (icon) items.push_back({kIconId, "static", "", kMargin, kMargin, kIconSize, kIconSize, SS_ICON});
    items.push_back({kTextId, "static", body, static_cast<int16_t>(textLeft), static_cast<int16_t>(textTop),
                     textSize.cx, textSize.cy, SS_LEFT | SS_NOPREFIX});
    int x = (width - buttonsWidth) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = (i == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON) | WS_TABSTOP;
        items.push_back({buttons[i].id, "button", buttons[i].text, static_cast<int16_t>(x),
                         static_cast<int16_t>(buttonsTop), static_cast<int16_t>(buttonWidth), kButtonHeight, style});
        x += buttonWidth + kMargin;
    }
    layer::DialogTemplate box{0,
                              DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              caption ? caption : "エラー",
                              0,
                              0,
                              static_cast<int16_t>(width),
                              static_cast<int16_t>(height),
                              items};
    MessageBeep(type);
    int result = layer::user::RunModalDialog(0, box, owner, MessageBoxProc,
                                             icon ? LoadIcon(0, MAKEINTRESOURCE(icon)) : 0, MSGF_MESSAGEBOX);
    return result < 0 ? 0 : result;
}
