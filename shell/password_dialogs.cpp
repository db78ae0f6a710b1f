// The password dialogs: the prompt over the running saver, the notice of a
// wrong password, and the change-password dialog of configuration mode.
// Typed and stored passwords stay in these buffers; nothing shows or logs them.
#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "shell/password.h"
#include "shell/shell.h"

namespace {

// Runs three modal dialogs around one encoded password in the profile. The prompt reads that
// password when OK is pressed, encodes the typed text and ends with 1 on a match, which
// CheckPassword takes as leave to close the saver. On a mismatch it opens the notice on top of
// itself and then ends with 0. The change dialog reads the password once as it opens, checks the
// old one against that copy, and encodes and writes the new one. The procedures share s_password,
// whose flags tell the prompt and the notice when they may give up the activation.
constexpr DWORD kPasswordHelpContext = 9000;

// Module state, named as all of the program's is (settings.h).
struct PasswordDialogsState {
    char stored[kPasswordLength + 1];  // as read when the change-password dialog opened
    HWND oldEdit, newEdit, confirmEdit, okButton;
    HWND oldLabel, newLabel, confirmLabel;
    BOOL changeIme;     // the input method was on before an edit of the change dialog took the focus
    BOOL promptIme;     // the same for the prompt's edit
    BOOL helpOpen;      // the last WinHelp from the change dialog opened help
    BOOL wrongShown;    // the prompt shows the wrong-password notice
    BOOL noticeEnding;  // the notice is ending
};
PasswordDialogsState PasswordDialogs;

// The size passed is 21: twenty characters and the terminator. Callers must hand in a buffer of at
// least that length.
void ReadStoredPassword(LPSTR buffer) {
    GetPrivateProfileString(EngineStrings.passwordSection, EngineStrings.passwordKey, "", buffer, kPasswordLength + 1,
                            EngineStrings.iniFile);
}

// The profile functions take a value in double quotes as the text inside
// them; an encoded password that begins and ends with a quote is written
// in one more pair, so it reads back whole.
BOOL WriteStoredPassword(LPCSTR encoded) {
    int n = lstrlen(encoded);
    // Room for 20 characters, the two added quotes and the terminator: 23 bytes.
    char quoted[kPasswordLength + 3];
    // The length test keeps a lone quote, which is both first and last character, from counting as
    // a pair. A four-character "AB" with its quotes is written as ""AB"", and reading strips the
    // outer pair.
    if (n >= 2 && encoded[0] == '"' && encoded[n - 1] == '"') {
        wsprintf(quoted, "\"%s\"", encoded);
        encoded = quoted;
    }
    // Success needs both calls. The flush runs only after the write has succeeded, and Save keeps
    // its dialog open if either fails.
    return WritePrivateProfileString(EngineStrings.passwordSection, EngineStrings.passwordKey, encoded,
                                     EngineStrings.iniFile) &&
           FlushSettingsFile();
}

// EN_SETFOCUS switches the input method off and keeps what it was;
// EN_KILLFOCUS switches it back on if it was on.
void InputMethodFollowsFocus(WORD code, BOOL* kept) {
    // WINNLSEnableIME returns the previous state, which is what gets kept. The three edits of the
    // change dialog can share one slot because the edit losing the focus is notified, and restores
    // the state, before the next one saves it.
    if (code == EN_SETFOCUS) *kept = WINNLSEnableIME(0, FALSE);
    if (code == EN_KILLFOCUS && *kept) WINNLSEnableIME(0, TRUE);
}

bool IsDropped(WPARAM command) {
    // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are masked
    // off before comparing. A wParam of 0xF132, for example, still counts as SC_TASKLIST, 0xF130.
    WORD c = static_cast<WORD>(command & 0xFFF0);
    return c == SC_TASKLIST || c == SC_HOTKEY;
}

bool IsWindowSwitch(WPARAM command) {
    WORD c = static_cast<WORD>(command & 0xFFF0);
    return c == SC_NEXTWINDOW || c == SC_PREVWINDOW;
}

// WM_NEXTDLGCTL with TRUE takes wParam as a window handle. Unlike a bare SetFocus, it lets the
// dialog manager keep the default button in step with the focus.
void FocusOn(HWND dialog, HWND control) { SendMessage(dialog, WM_NEXTDLGCTL, control, TRUE); }

void ShowStop(HWND dialog, LPCSTR text) { MessageBox(dialog, text, EngineStrings.messageCaption, MB_OK | MB_ICONSTOP); }

void CloseHelpIfOpen(HWND dialog) {
    if (PasswordDialogs.helpOpen) WinHelp(dialog, EngineStrings.helpFile, HELP_QUIT, 0);
}

void EnableNewPassword(BOOL enable) {
    EnableWindow(PasswordDialogs.newEdit, enable);
    EnableWindow(PasswordDialogs.newLabel, enable);
    EnableWindow(PasswordDialogs.confirmEdit, enable);
    EnableWindow(PasswordDialogs.confirmLabel, enable);
}

// Nothing is trimmed, so a single space counts as text.
bool HoldsText(HWND edit) {
    char text[kPasswordLength + 1];
    GetWindowText(edit, text, sizeof text);
    return text[0] != '\0';
}

BOOL PromptOk(HWND dialog) {
    char typed[kPasswordLength + 1];
    char stored[kPasswordLength + 1];
    GetDlgItemText(dialog, kPromptEdit, typed, sizeof typed);
    ReadPasswordToCheck(stored);
    EncodePassword(typed);
    if (lstrcmpi(typed, stored) == 0) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    PasswordDialogs.wrongShown = TRUE;
    HINSTANCE instance = GetWindowWord(dialog, GWW_HINSTANCE);
    // Without a procedure instance there is no notice, and the prompt ends all the same.
    if (FARPROC proc = MakeProcInstanceOf(DLGINVALIDPASSWORD, instance)) {
        DialogBox(instance, MAKEINTRESOURCE(kDlgInvalidPassword), dialog, ProcAs<DLGPROC>(proc));
        FreeProcInstance(proc);
    }
    PasswordDialogs.wrongShown = FALSE;
    GetSystemMenu(dialog, TRUE);
    EndDialog(dialog, 0);
    return FALSE;
}

// A password that could not be written is not taken for stored: the user
// hears of it and the dialog stays, to try again or cancel.
BOOL Save(HWND dialog, LPSTR newPassword) {
    // Encodes in place, so the caller's buffer no longer holds the typed text. After a failed
    // write the next OK reads the edits again, so nothing is encoded twice.
    EncodePassword(newPassword);
    if (!WriteStoredPassword(newPassword)) {
        ReportSettingsNotSaved(dialog);
        return FALSE;
    }
    // EndDialog only marks the dialog as finished. The window still exists here, so it can serve
    // as the owner in the WinHelp call that follows.
    EndDialog(dialog, 1);
    CloseHelpIfOpen(dialog);
    return TRUE;
}

void Mismatch(HWND dialog) {
    ShowStop(dialog, EngineStrings.mismatch);
    SetWindowText(PasswordDialogs.newEdit, "");
    SetWindowText(PasswordDialogs.confirmEdit, "");
    FocusOn(dialog, PasswordDialogs.newEdit);
}

BOOL ChangeOk(HWND dialog) {
    char oldPassword[kPasswordLength + 1];
    char newPassword[kPasswordLength + 1];
    char confirmation[kPasswordLength + 1];
    GetWindowText(PasswordDialogs.oldEdit, oldPassword, sizeof oldPassword);
    GetWindowText(PasswordDialogs.newEdit, newPassword, sizeof newPassword);
    GetWindowText(PasswordDialogs.confirmEdit, confirmation, sizeof confirmation);
    EncodePassword(oldPassword);
    if (PasswordDialogs.stored[0] != '\0' && lstrcmpi(oldPassword, PasswordDialogs.stored) != 0) {
        ShowStop(dialog, EngineStrings.wrongOld);
        SetWindowText(PasswordDialogs.newEdit, "");
        SetWindowText(PasswordDialogs.confirmEdit, "");
        SetWindowText(PasswordDialogs.oldEdit, "");
        FocusOn(dialog, PasswordDialogs.oldEdit);
        return FALSE;
    }
    if (lstrcmpi(newPassword, confirmation) != 0) {
        Mismatch(dialog);
        return FALSE;
    }
    return Save(dialog, newPassword);
}

void OpenHelp(HWND dialog) {
    PasswordDialogs.helpOpen = WinHelp(dialog, EngineStrings.helpFile, HELP_CONTEXT, kPasswordHelpContext);
    if (!PasswordDialogs.helpOpen) MessageBox(dialog, EngineStrings.helpFailed, EngineStrings.saverName, MB_OK);
}

void InitChangeDialog(HWND dialog) {
    PasswordDialogs.oldEdit = GetDlgItem(dialog, kChangeOldEdit);
    PasswordDialogs.newEdit = GetDlgItem(dialog, kChangeNewEdit);
    PasswordDialogs.confirmEdit = GetDlgItem(dialog, kChangeConfirmEdit);
    PasswordDialogs.okButton = GetDlgItem(dialog, IDOK);
    PasswordDialogs.oldLabel = GetDlgItem(dialog, kChangeOldLabel);
    PasswordDialogs.newLabel = GetDlgItem(dialog, kChangeNewLabel);
    PasswordDialogs.confirmLabel = GetDlgItem(dialog, kChangeConfirmLabel);
    PostMessage(PasswordDialogs.oldEdit, EM_LIMITTEXT, kPasswordLength, 0);
    PostMessage(PasswordDialogs.newEdit, EM_LIMITTEXT, kPasswordLength, 0);
    PostMessage(PasswordDialogs.confirmEdit, EM_LIMITTEXT, kPasswordLength, 0);
    ReadStoredPassword(PasswordDialogs.stored);
    if (PasswordDialogs.stored[0] != '\0') {
        EnableNewPassword(FALSE);
        FocusOn(dialog, PasswordDialogs.oldEdit);
    } else {
        EnableWindow(PasswordDialogs.oldEdit, FALSE);
        EnableWindow(PasswordDialogs.oldLabel, FALSE);
        SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
        EnableWindow(PasswordDialogs.okButton, FALSE);
        FocusOn(dialog, PasswordDialogs.newEdit);
    }
}

void NewPasswordChanged(HWND dialog) {
    BOOL holds = HoldsText(PasswordDialogs.newEdit);
    if (PasswordDialogs.stored[0] != '\0') {
        EnableWindow(PasswordDialogs.okButton, TRUE);
        return;
    }
    SendMessage(dialog, DM_SETDEFID, holds ? IDOK : IDCANCEL, 0);
    EnableWindow(PasswordDialogs.okButton, holds);
}

}  // namespace

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SendDlgItemMessage(dialog, kPromptIcon, STM_SETICON, LoadIcon(0, MAKEINTRESOURCE(IDI_EXCLAMATION)), 0);
            SetWindowText(dialog, EngineStrings.saverName);
            RECT r;
            GetWindowRect(dialog, &r);
            // Centred on the monitor that holds the pointer.
            POINT pointer;
            GetCursorPos(&pointer);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfo(MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST), &monitor);
            const RECT& screen = monitor.rcMonitor;
            int left = (screen.left + screen.right) / 2 + (r.left - r.right) / 2;
            int top = (screen.top + screen.bottom) / 2 + (r.top - r.bottom) / 2;
            MoveWindow(dialog, left, top, r.right - r.left, r.bottom - r.top, FALSE);
            PostMessage(GetDlgItem(dialog, kPromptEdit), EM_LIMITTEXT, kPasswordLength, 0);
            ShowWindow(dialog, SW_SHOWNORMAL);
            EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
            return TRUE;
        }
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
            // Refuse to let go of the activation, except to the notice.
            return wParam == 0 && !PasswordDialogs.wrongShown;
        case WM_SYSCOMMAND:
            if (IsWindowSwitch(wParam)) return !PasswordDialogs.wrongShown;
            return (wParam & 0xFFF0) == SC_CLOSE || IsDropped(wParam);
        case WM_COMMAND:
            switch (wParam) {
                case kPromptEdit: InputMethodFollowsFocus(HIWORD(lParam), &PasswordDialogs.promptIme); return FALSE;
                case IDOK: return PromptOk(dialog);
                case IDCANCEL:
                    GetSystemMenu(dialog, TRUE);
                    EndDialog(dialog, 0);
                    return FALSE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            PasswordDialogs.noticeEnding = FALSE;
            SendDlgItemMessage(dialog, kNoticeIcon, STM_SETICON, LoadIcon(0, MAKEINTRESOURCE(IDI_HAND)), 0);
            ShowWindow(dialog, SW_SHOWNORMAL);
            SetWindowText(dialog, EngineStrings.saverName);
            return TRUE;
        case WM_NCACTIVATE: return wParam == 0 && !PasswordDialogs.noticeEnding;
        case WM_COMMAND:
            PasswordDialogs.noticeEnding = TRUE;
            EndDialog(dialog, 1);
            return TRUE;
        case WM_SYSCOMMAND: return IsWindowSwitch(wParam) || IsDropped(wParam);
        default: return FALSE;
    }
}

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == Shell.helpMessage && Shell.helpMessage != 0) {
        OpenHelp(dialog);
        return FALSE;
    }
    switch (message) {
        case WM_INITDIALOG: InitChangeDialog(dialog); return FALSE;
        case WM_COMMAND:
            switch (wParam) {
                case kChangeOldEdit:
                    InputMethodFollowsFocus(HIWORD(lParam), &PasswordDialogs.changeIme);
                    EnableNewPassword(HoldsText(PasswordDialogs.oldEdit));
                    return FALSE;
                case kChangeNewEdit:
                    InputMethodFollowsFocus(HIWORD(lParam), &PasswordDialogs.changeIme);
                    NewPasswordChanged(dialog);
                    return FALSE;
                case kChangeConfirmEdit:
                    InputMethodFollowsFocus(HIWORD(lParam), &PasswordDialogs.changeIme);
                    return FALSE;
                case IDOK: return ChangeOk(dialog);
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    CloseHelpIfOpen(dialog);
                    return FALSE;
                case kChangeHelp: OpenHelp(dialog); return FALSE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}
