// The configuration dialogs.
#pragma once

#include "platform/win16.h"

// The main configuration dialog (template 2003).
BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The music combo box: filled at the opening, read at OK.
WORD FillMusicCombo(HWND dialog);
WORD GetMusicChoice(HWND dialog);
// Runs the picture list dialog over the owner: 1 when it ended with a
// non-zero result, or when it could not be shown; else 0.
WORD OpenPictureListDialog(HWND owner);

// The picture list dialog (template 160).
BOOL VTCOMBINEPICTRIALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dragging a row of the picture list to another place: the subclass of its list box.
LRESULT VTDRAGLISTSUBPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
// The move-to dialog (template 170); lParam of WM_INITDIALOG refers to the position.
BOOL VTORDERREPLACEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
