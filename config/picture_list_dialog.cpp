// The picture list dialog: the slide show's pictures, numbered, each with its
// effect and path, and the auto-mode flag. It edits a working copy; OK
// writes the list and the flag and puts the list in place of the in-memory
// one, Cancel throws every change away.
#include <algorithm>
#include <cstring>

#include "config/config.h"
#include "config/picture_list.h"
#include "engine/engine.h"
#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "shell/shell.h"

PictureListDialogState PictureListDialog;

namespace {

constexpr UINT kEntryFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr int kEffectNameBytes = 32;
constexpr int kPathBytes = sizeof(PictureEntry::path);
constexpr int kShownPathBytes = 260;                                       // more than the path column holds
constexpr int kRowTextBytes = 4 + kEffectNameBytes + kShownPathBytes + 2;  // "500", the tabs, the zero
constexpr int kRowButtons[] = {kPicturesDelete, kPicturesChange, kPicturesReorder};

HWND ListOf(HWND dialog) { return GetDlgItem(dialog, kPicturesList); }

PictureEntry* EntryOfRow(HWND list, int row) {
    return reinterpret_cast<PictureEntry*>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

void EnableRowButtons(HWND dialog, BOOL enable) {
    for (int id : kRowButtons) EnableWindow(GetDlgItem(dialog, id), enable);
}

// A row button that was pressed holds the focus, which a disabled button
// loses: the list takes it, so that keys still work.
void DisableRowButtons(HWND dialog) {
    for (int id : kRowButtons)
        if (GetFocus() == GetDlgItem(dialog, id)) SetFocus(ListOf(dialog));
    EnableRowButtons(dialog, FALSE);
}

// The effect box shows an entry's effect; none for an effect it does not offer.
void ShowEffect(HWND dialog, EffectId effect) {
    int index = ValidEffect(effect) ? effect - kEffectBlindWipe : -1;
    SendDlgItemMessage(dialog, kPicturesEffect, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// One entry more at the end of the working copy. The block keeps its handle
// and address, so the rows' references stay good.
bool GrowWorkingCopy() {
    DWORD bytes = (DWORD{static_cast<WORD>(PictureListDialog.count)} + 1) * sizeof(PictureEntry);
    if (PictureListDialog.block) return GlobalReAlloc(PictureListDialog.block, bytes, kEntryFlags) != 0;
    HGLOBAL block = GlobalAlloc(kEntryFlags, bytes);
    if (!block) return false;
    PictureListDialog.block = block;
    PictureListDialog.entries = static_cast<PictureEntry*>(GlobalLock(block));
    return true;
}

void ReleaseWorkingCopy() {
    if (PictureListDialog.block) {
        GlobalUnlock(PictureListDialog.block);
        GlobalFree(PictureListDialog.block);
    }
    PictureListDialog.block = 0;
    PictureListDialog.entries = nullptr;
    PictureListDialog.count = 0;
}

// The list box gets its own procedure back; a drag under way ends first.
void RemoveSubclass(HWND dialog) {
    EndPictureDrag();
    if (!PictureListDialog.subclass) return;
    SetWindowLong(ListOf(dialog), GWL_WNDPROC, PictureListDialog.listProc);
    FreeProcInstance(PictureListDialog.subclass);
    PictureListDialog.subclass = nullptr;
    PictureListDialog.listProc = nullptr;
}

void ReleaseBlock(void* locked) {
    HGLOBAL block = GlobalHandle(locked);
    GlobalUnlock(block);
    GlobalFree(block);
}

// Without memory for the working copy, or when the in-memory list itself
// could not be made when the settings were read, the dialog ends at once, as
// if cancelled: an OK over a list that was never loaded would store an empty
// one over the stored pictures.
BOOL InitDialog(HWND dialog) {
    EngineInitDialog(dialog);
    PictureListDialog = PictureListDialogState{};
    if (SaverSettings.autoMode) CheckDlgButton(dialog, kPicturesAutoMode, 1);
    WORD unit = LOWORD(GetDialogBaseUnits());
    PictureListDialog.tabStops[0] = static_cast<int16_t>(unit * 6);
    PictureListDialog.tabStops[1] = static_cast<int16_t>(unit * 24);
    PictureListDialog.tabStops[2] = static_cast<int16_t>(unit * 220);
    HWND list = ListOf(dialog);
    SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(unit * 220), 0);
    WORD n = std::min(SaverSettings.pictureCount, kMaxPictures);
    if (n != 0 && SaverSettings.pictures)
        PictureListDialog.block = GlobalAlloc(kEntryFlags, DWORD{n} * sizeof(PictureEntry));
    if (!SaverSettings.pictures || (n != 0 && !PictureListDialog.block)) {
        MessageBox(dialog, kOutOfMemory, kCaption, MB_OK);
        EndDialog(dialog, 2);
        return FALSE;
    }
    if (n != 0) {
        PictureListDialog.entries = static_cast<PictureEntry*>(GlobalLock(PictureListDialog.block));
        std::memcpy(PictureListDialog.entries, SaverSettings.pictures, DWORD{n} * sizeof(PictureEntry));
        PictureListDialog.count = static_cast<int16_t>(n);
    }
    if (FARPROC subclass = MakeProcInstanceOf(VTDRAGLISTSUBPROC, Shell.instance)) {
        PictureListDialog.listProc = SetWindowLong(list, GWL_WNDPROC, subclass);
        PictureListDialog.subclass = subclass;
    }
    for (int i = 0; i < PictureListDialog.count; ++i)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&PictureListDialog.entries[i]));
    AddEffectNames(dialog, kPicturesEffect);
    if (PictureListDialog.count == kMaxPictures) EnableWindow(GetDlgItem(dialog, kPicturesAdd), FALSE);
    if (PictureListDialog.count == 0) {
        EnableRowButtons(dialog, FALSE);
        SendDlgItemMessage(dialog, kPicturesEffect, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    SendMessage(list, LB_SETCURSEL, 0, 0);
    ShowEffect(dialog, PictureListDialog.entries[0].effect);
    // The focus stays where it was put: TRUE would move it to the first control.
    SetFocus(list);
    return FALSE;
}

void EffectChosen(HWND dialog) {
    LRESULT k = SendDlgItemMessage(dialog, kPicturesEffect, CB_GETCURSEL, 0, 0);
    HWND list = ListOf(dialog);
    LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (k < 0 || row < 0) return;
    EntryOfRow(list, static_cast<int>(row))->effect = static_cast<EffectId>(kEffectBlindWipe + k);
    RedrawPictureRow(list, static_cast<int>(row));
}

void RowChosen(HWND dialog) {
    HWND list = ListOf(dialog);
    LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (row < 0) return;
    ShowEffect(dialog, EntryOfRow(list, static_cast<int>(row))->effect);
    EnableRowButtons(dialog, TRUE);
}

void Add(HWND dialog) {
    AddPicturesResult added{0, nullptr};
    WORD result = OpenAddPicturesDialog(dialog, &added);
    if (result == 1 && added.count > 0 && added.entries) {
        HWND list = ListOf(dialog);
        for (int i = 0; i < added.count; ++i) {
            if (!GrowWorkingCopy()) break;
            PictureEntry* entry = &PictureListDialog.entries[PictureListDialog.count];
            *entry = added.entries[i];
            entry->path[kPathBytes - 1] = '\0';
            if (SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry)) < 0) break;
            ++PictureListDialog.count;
            if (PictureListDialog.count == kMaxPictures) {
                MessageBox(dialog, kNoMoreRoom, kCaption, MB_OK);
                break;
            }
        }
        if (PictureListDialog.count > 0) {
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(PictureListDialog.count - 1), 0);
            EnableRowButtons(dialog, TRUE);
        }
        if (PictureListDialog.count == kMaxPictures) {
            // The add button that was pressed holds the focus, which a
            // disabled button loses: the list takes it, so that keys still work.
            HWND add = GetDlgItem(dialog, kPicturesAdd);
            if (GetFocus() == add) SetFocus(list);
            EnableWindow(add, FALSE);
        }
    }
    if (added.entries) ReleaseBlock(added.entries);
}

// The entries behind a deleted one move up a place, and the rows behind it
// are pointed at them again: row i refers to entry i.
void Delete(HWND dialog) {
    HWND list = ListOf(dialog);
    if (GetKeyState(VK_CONTROL) < 0) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        PictureListDialog.count = 0;
    } else {
        LRESULT k = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (k < 0 || k >= PictureListDialog.count) return;
        SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(k), 0);
        std::memmove(&PictureListDialog.entries[k], &PictureListDialog.entries[k + 1],
                     static_cast<size_t>(PictureListDialog.count - k - 1) * sizeof(PictureEntry));
        --PictureListDialog.count;
        for (int i = static_cast<int>(k); i < PictureListDialog.count; ++i)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(&PictureListDialog.entries[i]));
    }
    DisableRowButtons(dialog);
    EnableWindow(GetDlgItem(dialog, kPicturesAdd), TRUE);
}

// A path longer than an entry holds is refused: a cut path names another file.
void Change(HWND dialog) {
    char path[kChosenPathBytes] = "";
    if (ChoosePictureFile(dialog, path) == 1) return;
    path[kChosenPathBytes - 1] = '\0';
    HWND list = ListOf(dialog);
    LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (row < 0) return;
    if (lstrlen(path) >= kPathBytes) {
        MessageBox(dialog, kPathTooLong, kCaption, MB_OK);
        return;
    }
    lstrcpy(EntryOfRow(list, static_cast<int>(row))->path, path);
    RedrawPictureRow(list, static_cast<int>(row));
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void Reorder(HWND dialog) {
    HWND list = ListOf(dialog);
    LRESULT k = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (k < 0) return;
    int16_t p = static_cast<int16_t>(k);
    OpenMoveToDialog(dialog, &p);
    p = std::clamp<int16_t>(p, 0, static_cast<int16_t>(PictureListDialog.count - 1));
    MovePictureEntry(list, static_cast<int16_t>(k), p);
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(p), 0);
}

// The in-memory list takes the edited one. When its block cannot be made
// the size, it stays the list it was, whole and usable.
void ReplaceInMemoryList(HWND dialog, WORD count) {
    DWORD bytes = DWORD{std::max<WORD>(count, 1)} * sizeof(PictureEntry);
    HGLOBAL block = SaverSettings.pictures ? GlobalHandle(SaverSettings.pictures) : 0;
    bool resized;
    if (block) {
        GlobalUnlock(block);
        resized = GlobalReAlloc(block, bytes, kEntryFlags) != 0;
    } else {
        block = GlobalAlloc(kEntryFlags, bytes);
        resized = block != 0;
    }
    PictureEntry* pictures = block ? static_cast<PictureEntry*>(GlobalLock(block)) : nullptr;
    if (!resized || !pictures) {
        char text[sizeof kOutOfMemory + sizeof kNoMoreRoom];
        wsprintf(text, "%s\n%s", kOutOfMemory, kNoMoreRoom);
        MessageBox(dialog, text, kCaption, MB_OK);
        return;
    }
    // An empty list may have no working copy at all: copy_n of nothing
    // touches no pointer, where memcpy must be given real ones.
    std::copy_n(PictureListDialog.entries, count, pictures);
    SaverSettings.pictures = pictures;
    SaverSettings.pictureCount = count;
}

// A write that fails leaves the dialog open with the edited list, to try
// again or cancel; the in-memory list and flag stay as they were.
void Accept(HWND dialog) {
    WORD autoMode = IsDlgButtonChecked(dialog, kPicturesAutoMode) ? 1 : 0;
    LRESULT rows = SendMessage(ListOf(dialog), LB_GETCOUNT, 0, 0);
    // Row i refers to entry i at all times: the entries are in row order.
    WORD count = static_cast<WORD>(std::clamp<LRESULT>(rows, 0, PictureListDialog.count));
    if (!WritePictureList(count, PictureListDialog.entries, autoMode)) {
        ReportSettingsNotSaved(dialog);
        return;
    }
    SaverSettings.autoMode = autoMode;
    ReplaceInMemoryList(dialog, count);
    ReleaseWorkingCopy();
    RemoveSubclass(dialog);
    EndDialog(dialog, 1);
}

void Discard(HWND dialog) {
    RemoveSubclass(dialog);
    ReleaseWorkingCopy();
    EndDialog(dialog, 2);
}

BOOL Command(HWND dialog, WPARAM id, WORD notification) {
    switch (id) {
        case kPicturesEffect:
            if (notification == CBN_SELCHANGE) EffectChosen(dialog);
            return TRUE;
        case kPicturesList:
            if (notification == LBN_SELCHANGE) RowChosen(dialog);
            return TRUE;
        case kPicturesAdd: Add(dialog); return TRUE;
        case kPicturesDelete: Delete(dialog); return TRUE;
        case kPicturesChange: Change(dialog); return TRUE;
        case kPicturesReorder: Reorder(dialog); return TRUE;
        case IDOK: Accept(dialog); return TRUE;
        case IDCANCEL: Discard(dialog); return TRUE;
        default: return FALSE;
    }
}

}  // namespace

BOOL VTCOMBINEPICTRIALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: return InitDialog(dialog);
        case WM_DRAWITEM:
            if (wParam != kPicturesList) return FALSE;
            DrawPictureRow(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), PictureListDialog.tabStops);
            return TRUE;
        case WM_COMMAND: return Command(dialog, wParam, HIWORD(lParam));
        default: return FALSE;
    }
}

// The tabs are measured from the row's own left edge, so that the columns
// scroll sideways with the row. The path column ends at the last tab stop:
// a stored path longer than that is shortened to it.
void DrawPictureRow(const DRAWITEMSTRUCT* item, const int16_t* tabStops) {
    const RECT& r = item->rcItem;
    if (item->itemAction & ODA_DRAWENTIRE) {
        const auto* entry = reinterpret_cast<const PictureEntry*>(item->itemData);
        if (entry) {
            char name[kEffectNameBytes] = "";
            if (ValidEffect(entry->effect)) LoadString(Shell.instance, entry->effect, name, sizeof name);
            char path[kShownPathBytes];
            FitPathText(item->hDC, StoredPicturePath(entry), tabStops[2] - tabStops[1], path, sizeof path);
            char text[kRowTextBytes + 2];
            int length = wsprintf(text, "%03u\t%s\t%s\t", item->itemID + 1u, name, path);
            TabbedTextOut(item->hDC, r.left, r.top, text, length, 3, tabStops, r.left);
        }
        if (item->itemState & ODS_SELECTED) InvertRect(item->hDC, &r);
        if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &r);
    } else if (item->itemAction & ODA_SELECT) {
        InvertRect(item->hDC, &r);
    } else if (item->itemAction & ODA_FOCUS) {
        DrawFocusRect(item->hDC, &r);
    }
}

void AddEffectNames(HWND dialog, int comboBox) {
    for (EffectId id = kEffectBlindWipe; id <= kEffectStandard; ++id) {
        char name[kEffectNameBytes];
        LoadString(Shell.instance, id, name, sizeof name);
        SendDlgItemMessage(dialog, comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
}

void RedrawPictureRow(HWND list, int row) {
    RECT r;
    if (SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)) == LB_ERR) return;
    InvalidateRect(list, &r, TRUE);
    UpdateWindow(list);
}
