// The move-to dialog: the selected picture's new place in the list, typed
// as its number from 1. Any place up to the list's capacity is taken; the
// picture list brings one past its last row back to the last row.
#include "config/config.h"
#include "config/picture_list.h"
#include "engine/engine.h"
#include "resources/resource_ids.h"
#include "shell/shell.h"

namespace {

constexpr int kPositionChars = 3;

// Module state, named as all of the program's is (settings.h).
struct OrderReplaceDialogState {
    int16_t* position;  // the caller's 0-based place, from WM_INITDIALOG to the end
};
OrderReplaceDialogState OrderReplaceDialog;

BOOL Accept(HWND dialog) {
    BOOL translated = FALSE;
    auto value = static_cast<int16_t>(GetDlgItemInt(dialog, kOrderPosition, &translated, TRUE));
    if (!translated || value < 1 || value > static_cast<int16_t>(kMaxPictures)) {
        MessageBox(dialog, "無効な値が入力されました", "ヴェルタス", MB_OK);
        return TRUE;
    }
    *OrderReplaceDialog.position = static_cast<int16_t>(value - 1);
    EndDialog(dialog, 1);
    return TRUE;
}

}  // namespace

BOOL VTORDERREPLACEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            EngineInitDialog(dialog);
            OrderReplaceDialog.position = reinterpret_cast<int16_t*>(lParam);
            SendDlgItemMessage(dialog, kOrderPosition, EM_LIMITTEXT, kPositionChars, 0);
            SetDlgItemInt(dialog, kOrderPosition, static_cast<UINT>(*OrderReplaceDialog.position + 1), TRUE);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK) return Accept(dialog);
            if (wParam == IDCANCEL) {
                EndDialog(dialog, 2);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

WORD OpenMoveToDialog(HWND owner, int16_t* position) {
    FARPROC proc = MakeProcInstanceOf(VTORDERREPLACEDLGPROC, Shell.instance);
    if (!proc) return 1;
    int result = DialogBoxParam(Shell.instance, MAKEINTRESOURCE(kDlgOrderReplace), owner, ProcAs<DLGPROC>(proc),
                                reinterpret_cast<LPARAM>(position));
    FreeProcInstance(proc);
    return result == 1 ? 0 : 1;
}
