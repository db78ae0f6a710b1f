// The picture list dialog. Until it edits the list it only ends: 1 on OK,
// 2 on Cancel.
#include "config/config.h"

#include "engine/engine.h"

BOOL VTCOMBINEPICTRIALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            EngineInitDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK || wParam == IDCANCEL) {
                EndDialog(dialog, wParam == IDOK ? 1 : 2);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}
