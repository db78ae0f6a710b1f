// Password protection: the encoding of passwords and the three dialogs, the
// prompt (template 2001), the wrong-password notice (2002) and the
// change-password dialog (2000). CheckPassword is in shell.h.
#pragma once

#include "platform/win16.h"

// A password is at most this many bytes, typed or stored; buffers hold one
// more for the terminator.
constexpr int kPasswordLength = 20;

// The stored password that the prompt compares with, into a buffer of
// kPasswordLength + 1: as the file holds it now, or, where the file cannot
// tell, as last read (see KeepProtectionAtStart in shell.h).
void ReadPasswordToCheck(LPSTR buffer);

// Upper-cases the text (AnsiUpper), then EncodePasses; in place. Every
// typed password is encoded before it is compared or stored.
void EncodePassword(LPSTR text);
// The two mixing passes over the text, in place; the length stays.
void EncodePasses(LPSTR text);
// *b XOR the low byte of value, when that is a byte the encoding allows:
// then *b takes it and the result is 1; otherwise *b stays and it is 0.
WORD MixChecked(BYTE* b, WORD value);

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
