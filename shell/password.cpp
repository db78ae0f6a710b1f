// Password protection: the check before the saver closes, and the encoding
// that stored and typed passwords are compared in. The encoding is the one
// the platform's screen savers share in CONTROL.INI ([ScreenSaver]
// Password=), so it must stay exactly as it is.
#include "shell/password.h"

#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "shell/shell.h"

namespace {

// Mixed into the first byte of each pass; any printable character would do,
// as long as storing and checking use the same.
constexpr BYTE kPasswordFiller = '!';

// Module state, named as all of the program's is (settings.h): the
// protection flag and the stored password as the saver last read them, at
// its start, then at each attempt to end it. A read that cannot be done (the
// file gone, emptied, unreadable or too large) finds no key and keeps them,
// so that nothing done to the file opens a protected saver; a file that can
// be read still counts, so a password changed meanwhile is the one asked for.
struct PasswordCheckState {
    WORD flag;
    char stored[kPasswordLength + 1];
};
PasswordCheckState PasswordCheck;

bool IsAllowed(BYTE c) {
    if (c == '=' || c == '[' || c == ']') return false;
    return (c >= 0x21 && c <= 0x7E) || c == 0x91 || c == 0x92 || c >= 0xA0;
}

}  // namespace

WORD MixChecked(BYTE* b, WORD value) {
    BYTE mixed = static_cast<BYTE>(*b ^ LOBYTE(value));
    if (!IsAllowed(mixed)) return 0;
    *b = mixed;
    return 1;
}

void EncodePasses(LPSTR text) {
    BYTE* bytes = reinterpret_cast<BYTE*>(text);
    int n = lstrlen(text);
    WORD length = static_cast<WORD>(n);
    int passes = n < 2 ? n : 2;
    if (passes >= 1) {
        for (int i = 0; i < n; ++i) {
            BYTE b = bytes[i];
            MixChecked(&b, length);
            if (i == 0) {
                MixChecked(&b, kPasswordFiller);
            } else {
                MixChecked(&b, static_cast<WORD>(i));
                MixChecked(&b, bytes[i - 1]);
            }
            bytes[i] = b;
        }
    }
    if (passes >= 2) {
        for (int i = n - 1; i >= 0; --i) {
            BYTE b = bytes[i];
            MixChecked(&b, length);
            if (i == n - 1) {
                MixChecked(&b, kPasswordFiller);
            } else {
                MixChecked(&b, static_cast<WORD>(i));
                MixChecked(&b, bytes[i + 1]);
            }
            bytes[i] = b;
        }
    }
}

void EncodePassword(LPSTR text) {
    AnsiUpper(text);
    EncodePasses(text);
}

void KeepProtectionAtStart() {
    PasswordCheck.flag = static_cast<WORD>(
        GetPrivateProfileInt(Shell.sectionName, EngineStrings.protectionKey, 0, EngineStrings.iniFile));
    GetPrivateProfileString(EngineStrings.passwordSection, EngineStrings.passwordKey, "", PasswordCheck.stored,
                            sizeof PasswordCheck.stored, EngineStrings.iniFile);
}

void ReadPasswordToCheck(LPSTR buffer) {
    GetPrivateProfileString(EngineStrings.passwordSection, EngineStrings.passwordKey, PasswordCheck.stored, buffer,
                            kPasswordLength + 1, EngineStrings.iniFile);
    lstrcpy(PasswordCheck.stored, buffer);
}

BOOL CheckPassword(HWND saverWindow) {
    HINSTANCE instance = GetWindowWord(saverWindow, GWW_HINSTANCE);
    PasswordCheck.flag = static_cast<WORD>(GetPrivateProfileInt(Shell.sectionName, EngineStrings.protectionKey,
                                                                PasswordCheck.flag, EngineStrings.iniFile));
    if (PasswordCheck.flag == 0) return 1;
    FARPROC proc = MakeProcInstanceOf(DLGGETPASSWORD, instance);
    if (!proc) return 0;
    int result = DialogBox(instance, MAKEINTRESOURCE(kDlgGetPassword), saverWindow, ProcAs<DLGPROC>(proc));
    FreeProcInstance(proc);
    return result == 1;
}
