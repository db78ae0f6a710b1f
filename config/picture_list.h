// The picture list dialog and what works on its list box with it: the drag
// subclass, the move-to dialog, the move routine, and the dialogs it opens
// to add pictures and to choose a picture's file.
#pragma once

#include "platform/win16.h"
#include "settings/settings.h"

// Module state, named as all of the program's is (settings.h): the picture
// list dialog's (one at a time: it is modal). Row i of list box 163 refers to
// entry i of the working copy at all times.
struct PictureListDialogState {
    HGLOBAL block;          // the working copy, one entry per row; 0 until the first entry
    PictureEntry* entries;  // the block, locked
    int16_t count;          // the number of rows, 0..500
    int16_t tabStops[3];    // pixels: 6, 24 and 220 horizontal dialog base units
    FARPROC subclass;       // the procedure instance of VTDRAGLISTSUBPROC while it is installed
    FARPROC listProc;       // the list box's own procedure, which the subclass replaced
};
extern PictureListDialogState PictureListDialog;

// Draws one row: "001", its effect's name and its path, tab-separated, with
// the selection inverted and the focus as an XOR frame.
void DrawPictureRow(const DRAWITEMSTRUCT* item, const int16_t* tabStops);
// Repaints one row at once.
void RedrawPictureRow(HWND list, int row);

// Adds the effects' display names to a combo box of the dialog, in the order
// of their ids.
void AddEffectNames(HWND dialog, int comboBox);

// The row under the mouse cursor, or -1.
int16_t ItemUnderCursor(HWND list);
// Moves the entry of row from to row to; the entries between shift by one.
void MovePictureEntry(HWND list, int16_t from, int16_t to);
// Ends a drag whose button release the list never saw (the dialog ended
// while the button was held): the class cursor back, the drag state idle.
void EndPictureDrag();
// Runs the move-to dialog over the owner: 0 when it ended with OK, the new
// 0-based place then in position; 1 otherwise, position untouched.
WORD OpenMoveToDialog(HWND owner, int16_t* position);

// What the add-pictures dialog delivers at its OK: count entries in one
// locked block, which the caller releases.
struct AddPicturesResult {
    int16_t count;
    PictureEntry* entries;
};
// Runs the add-pictures dialog over the owner: 1 when it ended with OK, the
// result then filled in; 2 otherwise.
WORD OpenAddPicturesDialog(HWND owner, AddPicturesResult* result);

// The file dialog's buffer for the chosen path: a path may be longer than
// an entry holds, and is then refused, never cut.
constexpr int kChosenPathBytes = 256;
// What the picture dialogs say when memory runs out, and when the list can
// take no more.
constexpr char kOutOfMemory[] = "メモリ不足です。";
constexpr char kNoMoreRoom[] = "これ以上の追加はできません。";
// The path as it fits width pixels of hdc, into out (size bytes): whole, or
// its drive, "..." and its last names ("d:\...\photos\2019"), or at least
// its end after "...".
void FitPathText(HDC hdc, LPCSTR path, int width, LPSTR out, int size);
// What is said of a path that a picture entry cannot hold.
constexpr const char* kPathTooLong = "ファイル名が長すぎるため、このビットマップは使えません。";
// Lets the user choose a picture file: 0 with its full path in path (a
// buffer of kChosenPathBytes), 1 when none was chosen; a path longer than
// that buffer is said to be too long.
WORD ChoosePictureFile(HWND owner, LPSTR path);
