// The add-pictures dialog (template 180): a browser of its own over the
// drives and directories, whose selected files become new pictures of the
// list, each with the chosen effect or, in auto mode, a random one that
// differs from the picture's before it.
#include <algorithm>
#include <string>

#include "config/config.h"
#include "config/picture_list.h"
#include "engine/engine.h"
#include "platform/crt.h"
#include "resources/resource_ids.h"
#include "slideshow/slideshow.h"

namespace {

constexpr int kPatternBytes = 64;
constexpr int kPathBytes = sizeof(PictureEntry::path);

// Module state, named as all of the program's is (settings.h): one dialog at
// a time.
struct AddPicturesDialogState {
    // Points at OpenAddPicturesDialog's local copy, so it is valid only while that call runs.
    AddPicturesResult* result;
    DriveRecord* drives;
    WORD driveCount;
};
AddPicturesDialogState AddPicturesDialog;

void ReleaseDrives() {
    if (AddPicturesDialog.driveCount > 0) FreeDriveTable(AddPicturesDialog.drives);
    AddPicturesDialog.drives = nullptr;
    AddPicturesDialog.driveCount = 0;
}

// The directory static shows where the lists are, on its one line: a
// directory too long for it by its drive and its last names.
void FitDirectoryLine(HWND dialog) {
    HWND line = GetDlgItem(dialog, kAddDirectory);
    std::string whole(static_cast<size_t>(GetWindowTextLength(line)) + 1, '\0');
    GetWindowText(line, whole.data(), static_cast<int>(whole.size()));
    RECT room;
    GetClientRect(line, &room);
    char shown[kPathBytes];
    HDC hdc = GetDC(line);
    FitPathText(hdc, whole.c_str(), room.right, shown, sizeof shown);
    ReleaseDC(line, hdc);
    if (lstrcmp(shown, whole.c_str()) != 0) SetWindowText(line, shown);
}

BOOL ListDirectories(HWND dialog, LPSTR path) {
    if (!DlgDirList(dialog, path, kAddDirectories, kAddDirectory, 0x8010)) return FALSE;
    FitDirectoryLine(dialog);
    return TRUE;
}

// The drive box shows the drive of the directory static 184 shows, or its
// first row when none is.
void SelectCurrentDrive(HWND dialog) {
    char current[kPathBytes] = {};
    GetDlgItemText(dialog, kAddDirectory, current, sizeof current);
    AnsiLower(current);
    int currentRow = 0;
    for (WORD i = 0; i < AddPicturesDialog.driveCount; ++i) {
        char letter[2] = {static_cast<char>(AddPicturesDialog.drives[i].letter), '\0'};
        if (AnsiLower(letter)[0] == current[0]) currentRow = i;
    }
    SendDlgItemMessage(dialog, kAddDrives, CB_SETCURSEL, static_cast<WPARAM>(currentRow), 0);
}

// A path is refreshed in place by DlgDirList: the pattern is copied first.
void RefreshFiles(HWND dialog) {
    char pattern[kPatternBytes];
    if (GetTypePattern(dialog, pattern) == 0) DlgDirList(dialog, pattern, kAddFiles, 0, 0);
    // A fresh listing has no selection, so a tick left from the previous directory would be wrong.
    CheckDlgButton(dialog, kAddSelectAll, 0);
}

BOOL InitDialog(HWND dialog, LPARAM lParam) {
    EngineInitDialog(dialog);
    AddPicturesDialog = AddPicturesDialogState{reinterpret_cast<AddPicturesResult*>(lParam), nullptr, 0};

    SendDlgItemMessage(dialog, kAddEffect, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("おまかせモード"));
    AddEffectNames(dialog, kAddEffect);
    SendDlgItemMessage(dialog, kAddEffect, CB_SETCURSEL, 0, 0);

    char directory[kPathBytes];
    if (!crt_getcwd(directory, kPathBytes)) lstrcpy(directory, "*.*");
    ListDirectories(dialog, directory);

    for (const char* type : kFileTypes)
        SendDlgItemMessage(dialog, kAddFileType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    SendDlgItemMessage(dialog, kAddFileType, CB_SETCURSEL, 0, 0);
    RefreshFiles(dialog);

    AddPicturesDialog.driveCount = BuildDriveTable(&AddPicturesDialog.drives);
    for (WORD i = 0; i < AddPicturesDialog.driveCount; ++i) {
        char row[3 + sizeof AddPicturesDialog.drives[i].label];
        lstrcpy(row, "@: ");
        row[0] = static_cast<char>(AddPicturesDialog.drives[i].letter);
        lstrcat(row, AddPicturesDialog.drives[i].label);
        AnsiLower(row);
        SendDlgItemMessage(dialog, kAddDrives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
    SelectCurrentDrive(dialog);

    crt_srand(static_cast<unsigned>(crt_time()));
    return TRUE;
}

void DriveChosen(HWND dialog) {
    char drive[64] = {};
    GetDlgItemText(dialog, kAddDrives, drive, sizeof drive);
    // Cuts the row down to its drive: "c: work" becomes "c:", which DlgDirList takes as that
    // drive's current directory.
    drive[1] = ':';
    drive[2] = '\0';
    // A drive that cannot be read leaves the lists where they were, and the
    // box goes back to their drive.
    if (!ListDirectories(dialog, drive)) SelectCurrentDrive(dialog);
    RefreshFiles(dialog);
}

void DirectoryChosen(HWND dialog) {
    // With no row selected the answer is LB_ERR, which is negative, and there would be no path to
    // follow.
    if (SendDlgItemMessage(dialog, kAddDirectories, LB_GETCURSEL, 0, 0) < 0) return;
    char path[kPathBytes];
    // DlgDirSelect removes the brackets of a directory row and adds a backslash, so [work] gives
    // work\, relative to the current directory.
    DlgDirSelect(dialog, path, kAddDirectories);
    ListDirectories(dialog, path);
    RefreshFiles(dialog);
}

void FilesChosen(HWND dialog) {
    LRESULT selected = SendDlgItemMessage(dialog, kAddFiles, LB_GETSELCOUNT, 0, 0);
    LRESULT count = SendDlgItemMessage(dialog, kAddFiles, LB_GETCOUNT, 0, 0);
    // Keeps the box in step with selections made by hand: 3 of 3 files ticks it, 2 of 3 clears it.
    CheckDlgButton(dialog, kAddSelectAll, selected == count ? 1 : 0);
}

void SelectAllChosen(HWND dialog) {
    if (IsDlgButtonChecked(dialog, kAddSelectAll)) {
        LRESULT count = SendDlgItemMessage(dialog, kAddFiles, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            SendDlgItemMessage(dialog, kAddFiles, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
    } else {
        // Index -1 applies the change to every row at once.
        SendDlgItemMessage(dialog, kAddFiles, LB_SETSEL, FALSE, -1);
    }
}

// The effect of the picture list's last row, where a run of random effects
// starts from.
EffectId LastListEffect(HWND dialog) {
    // The parent is expected to be the picture list dialog; if it has no such control, the row
    // count is taken as zero and the default effect is used.
    HWND list = GetDlgItem(GetParent(dialog), kPicturesList);
    LRESULT rows = list ? SendMessage(list, LB_GETCOUNT, 0, 0) : 0;
    if (rows <= 0) return kEffectBlindWipe;
    LRESULT data = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(rows - 1), 0);
    const PictureEntry* entry = reinterpret_cast<const PictureEntry*>(data);
    // LB_ERR is -1 and would pass as a non-null pointer, so it is ruled out separately before the
    // entry is read.
    return entry && data != LB_ERR ? entry->effect : kEffectBlindWipe;
}

}  // namespace

WORD GetTypePattern(HWND dialog, LPSTR pattern) {
    LRESULT row = SendDlgItemMessage(dialog, kAddFileType, CB_GETCURSEL, 0, 0);
    if (row < 0) return 1;
    char text[kFileTypeBytes] = {};
    if (SendDlgItemMessage(dialog, kAddFileType, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0) >= kFileTypeBytes)
        return 1;
    SendDlgItemMessage(dialog, kAddFileType, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    CopyTypePattern(text, pattern, kPatternBytes);
    return 0;
}

void CopyTypePattern(LPCSTR typeName, LPSTR pattern, int size) {
    LPCSTR open = typeName;
    while (*open && *open != '(') open = AnsiNext(open);
    if (*open) ++open;
    LPCSTR close = open;
    while (*close && *close != ')') close = AnsiNext(close);
    lstrcpyn(pattern, open, std::min(size, static_cast<int>(close - open) + 1));
}

namespace {

// The current directory as a path of the list holds it, into a buffer of
// kPathBytes, ending in a backslash: its length, or 0 when it does not fit.
// It never cuts a name: a directory too long for that is too long for every
// file in it; the directory static shows it shortened, which names no
// directory.
int DirectoryOfTheFiles(HWND dialog, char* directory) {
    if (!crt_getcwd(directory, kPathBytes)) {
        if (SendDlgItemMessage(dialog, kAddFiles, LB_GETSELCOUNT, 0, 0) > 0)
            MessageBox(dialog, kPathTooLong, kCaption, MB_OK);
        return 0;
    }
    int length = lstrlen(directory);
    if (length == 0) return 0;
    if (*AnsiPrev(directory, directory + length) != '\\') {
        if (length + 1 >= kPathBytes) return 0;
        lstrcat(directory, "\\");
        ++length;
    }
    return length;
}

}  // namespace

WORD CollectSelectedPictures(HWND dialog, AddPicturesResult* result) {
    result->count = 0;
    LRESULT k = SendDlgItemMessage(dialog, kAddEffect, CB_GETCURSEL, 0, 0);
    // Row 0 is the random choice, the effects follow it.
    bool random = k < 1;
    EffectId fixed = static_cast<EffectId>(kEffectBlindWipe + k - 1);
    EffectId previous = random ? LastListEffect(dialog) : kEffectNone;

    char directory[kPathBytes] = {};
    const int length = DirectoryOfTheFiles(dialog, directory);
    if (length == 0) return 1;

    LRESULT selected = SendDlgItemMessage(dialog, kAddFiles, LB_GETSELCOUNT, 0, 0);
    if (selected <= 0) return 1;
    HGLOBAL indexBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(selected) * sizeof(int16_t));
    HGLOBAL entryBlock =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                    static_cast<DWORD>(std::min<LRESULT>(selected, kMaxPictures)) * sizeof(PictureEntry));
    if (!indexBlock || !entryBlock) {
        if (indexBlock) GlobalFree(indexBlock);
        if (entryBlock) GlobalFree(entryBlock);
        MessageBox(dialog, kOutOfMemory, kCaption, MB_OK);
        return 1;
    }
    auto* indexes = static_cast<int16_t*>(GlobalLock(indexBlock));
    LRESULT got = SendDlgItemMessage(dialog, kAddFiles, LB_GETSELITEMS, static_cast<WPARAM>(selected),
                                     reinterpret_cast<LPARAM>(indexes));
    result->entries = static_cast<PictureEntry*>(GlobalLock(entryBlock));
    bool tooLong = false;
    for (LRESULT i = 0; i < got && result->count < kMaxPictures; ++i) {
        LRESULT nameLength = SendDlgItemMessage(dialog, kAddFiles, LB_GETTEXTLEN, static_cast<WPARAM>(indexes[i]), 0);
        // A path that does not fit an entry would name another file: the
        // file is left out, and the user told.
        if (nameLength < 0 || length + nameLength >= kPathBytes) {
            tooLong = true;
            continue;
        }
        PictureEntry* entry = &result->entries[result->count];
        lstrcpy(entry->path, directory);
        SendDlgItemMessage(dialog, kAddFiles, LB_GETTEXT, static_cast<WPARAM>(indexes[i]),
                           reinterpret_cast<LPARAM>(entry->path + length));
        if (random) {
            previous = PickRandomEffect(previous);
            entry->effect = previous;
        } else {
            entry->effect = fixed;
        }
        ++result->count;
    }
    GlobalUnlock(indexBlock);
    GlobalFree(indexBlock);
    if (tooLong) MessageBox(dialog, kPathTooLong, kCaption, MB_OK);
    return 0;
}

namespace {

BOOL AddPicturesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: return InitDialog(dialog, lParam);
        case WM_COMMAND: {
            WORD code = HIWORD(lParam);
            switch (wParam) {
                case kAddDrives:
                    if (code == CBN_SELCHANGE) DriveChosen(dialog);
                    return TRUE;
                case kAddDirectories:
                    if (code == LBN_DBLCLK) DirectoryChosen(dialog);
                    return TRUE;
                case kAddFileType:
                    if (code == CBN_SELCHANGE) RefreshFiles(dialog);
                    return TRUE;
                case kAddFiles:
                    if (code == LBN_SELCHANGE) FilesChosen(dialog);
                    return TRUE;
                case kAddSelectAll: SelectAllChosen(dialog); return TRUE;
                case IDOK:
                    CollectSelectedPictures(dialog, AddPicturesDialog.result);
                    ReleaseDrives();
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL:
                    ReleaseDrives();
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                default: return FALSE;
            }
        }
        default: return FALSE;
    }
}

}  // namespace

// Returns 1 after OK and 2 after Cancel or a failure to open. After 1 the caller takes over the
// entries and should expect that count may be 0.
WORD OpenAddPicturesDialog(HWND owner, AddPicturesResult* result) {
    HINSTANCE instance = GetWindowWord(owner, GWW_HINSTANCE);
    FARPROC proc = MakeProcInstanceOf(AddPicturesDialogProc, instance);
    if (!proc) return 2;
    // The result is written at OK only: the dialog fills a copy.
    AddPicturesResult added{0, nullptr};
    int ended = DialogBoxParam(instance, MAKEINTRESOURCE(kDlgAddPictures), owner, ProcAs<DLGPROC>(proc),
                               reinterpret_cast<LPARAM>(&added));
    // Freed only once the modal loop is over, and before the check so that both outcomes release
    // it.
    FreeProcInstance(proc);
    // Catches IDCANCEL as well as the -1 of a dialog that could not be created; the caller's
    // result is then unchanged.
    if (ended != 1) return 2;
    *result = added;
    return 1;
}
