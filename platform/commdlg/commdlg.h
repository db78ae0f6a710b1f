// COMMDLG: the file-open dialog, as the platform's common dialog library
// gave it to programs.
#pragma once

#include "platform/types.h"
#include "platform/user/user.h"

// Pointers are as wide as the host's, so the structure is larger than the
// platform's 72 bytes: lStructSize is sizeof(OPENFILENAME).
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of description and pattern, each zero-ended, then a zero
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1 for the first pair
    LPSTR lpstrFile;     // in: a first name or empty; out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;  // out: the name without its directory
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;  // null: the current directory
    LPCSTR lpstrTitle;       // null: "ファイルを開く"
    DWORD Flags;
    UINT nFileOffset;     // where the name starts in lpstrFile
    UINT nFileExtension;  // where its extension starts
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    FARPROC lpfnHook;
    LPCSTR lpTemplateName;
};

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// CommDlgExtendedError's codes.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The file-open dialog's controls, by the platform's numbers.
constexpr int kOpenReadOnly = 1040;     // chx1
constexpr int kOpenDirectory = 1088;    // stc1: the current directory
constexpr int kOpenFiles = 1120;        // lst1
constexpr int kOpenDirectories = 1121;  // lst2
constexpr int kOpenTypes = 1136;        // cmb1
constexpr int kOpenDrives = 1137;       // cmb2
constexpr int kOpenFileName = 1152;     // edt1

// TRUE with the chosen file's full path in lpstrFile (and its name in
// lpstrFileTitle); FALSE on Cancel or an error, CommDlgExtendedError telling
// which (0 for Cancel). A path that does not fit nMaxFile is not cut: the
// call fails with FNERR_BUFFERTOOSMALL and the first two bytes of lpstrFile
// give the size needed.
BOOL GetOpenFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();
