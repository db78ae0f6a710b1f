// The main configuration dialog: interval, transition colour, music and
// volume, order and password protection, with the buttons that open the
// picture list and the change-password dialog. It edits SaverSettings in
// place and writes it back at OK; Cancel writes nothing of its own.
#include "config/config.h"

#include "engine/engine.h"
#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "shell/password.h"
#include "shell/shell.h"

namespace {

constexpr int kLabelBytes = 32;
constexpr int kMusicTextBytes = 50;  // an item of the music box, as GetMusicChoice reads it
constexpr int kVolumeLevels = 5;
constexpr WORD kHelpContext = 0xC002;

// The interval's label on its group box. An index without a label leaves
// the box as it was; the index is checked first, so that a large one
// cannot wrap around to another string of the table.
void ShowIntervalLabel(HWND dialog) {
    if (SaverSettings.intervalIndex >= kIntervalLabelCount) return;
    char label[kLabelBytes];
    if (LoadString(Shell.instance, kStrIntervalLabel + SaverSettings.intervalIndex, label, sizeof label) > 0)
        EngineSetItemText(dialog, kConfigureIntervalBox, label);
}

void ShowVolumeLabel(HWND dialog) {
    if (SaverSettings.volume == 0)
        EngineSetItemText(dialog, kConfigureVolumeBox, "OFF");
    else
        EngineSetItemNumber(dialog, kConfigureVolumeBox, SaverSettings.volume);
}

void InitDialog(HWND dialog) {
    EngineInitDialog(dialog);
    LoadEngineStrings();
    ReadSettings();
    SendMessage(GetDlgItem(dialog, SaverSettings.blackTransition ? kConfigureBlack : kConfigureWhite), BM_SETCHECK, 1,
                0);
    SendMessage(GetDlgItem(dialog, kConfigureProtect), BM_SETCHECK, SaverSettings.passwordProtected ? 1 : 0, 0);
    EngineSliderSetup(dialog, kConfigureIntervalSlider, 0, kIntervalLabelCount - 1, SaverSettings.intervalIndex);
    ShowIntervalLabel(dialog);
    if (EngineSoundAvailable()) {
        int maximum = EngineVolumeAvailable() ? kVolumeLevels : 1;
        EngineSliderSetup(dialog, kConfigureVolumeSlider, 0, maximum, SaverSettings.volume);
    } else {
        SaverSettings.volume = 0;
        EnableWindow(GetDlgItem(dialog, kConfigureVolumeSlider), FALSE);
    }
    ShowVolumeLabel(dialog);
    FillMusicCombo(dialog);
    CheckDlgButton(dialog, kConfigureRandomOrder, SaverSettings.randomOrder ? 1 : 0);
}

// A write that fails leaves the dialog open, with what the user set, to try
// again or cancel.
void Ok(HWND dialog) {
    SaverSettings.passwordProtected = IsDlgButtonChecked(dialog, kConfigureProtect) ? 1 : 0;
    SaverSettings.blackTransition =
        static_cast<WORD>(SendMessage(GetDlgItem(dialog, kConfigureBlack), BM_GETCHECK, 0, 0));
    SaverSettings.musicIndex = GetMusicChoice(dialog);
    SaverSettings.randomOrder = IsDlgButtonChecked(dialog, kConfigureRandomOrder) ? 1 : 0;
    if (!WriteSettings()) {
        ReportSettingsNotSaved(dialog);
        return;
    }
    FreePictureList(&SaverSettings);
    EndDialog(dialog, 1);
}

void FlipProtection(HWND dialog) {
    SaverSettings.passwordProtected = SaverSettings.passwordProtected ? 0 : 1;
    SendMessage(GetDlgItem(dialog, kConfigureProtect), BM_SETCHECK, SaverSettings.passwordProtected, 0);
    EnableWindow(GetDlgItem(dialog, kConfigureSetPassword), SaverSettings.passwordProtected);
}

void ChangePassword(HWND dialog) {
    FARPROC proc = MakeProcInstanceOf(DLGCHANGEPASSWORD, Shell.instance);
    if (!proc) return;
    DialogBox(Shell.instance, MAKEINTRESOURCE(kDlgChangePassword), dialog, ProcAs<DLGPROC>(proc));
    FreeProcInstance(proc);
    SendMessage(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, IDOK), TRUE);
}

void Scroll(HWND dialog, WPARAM wParam, LPARAM lParam) {
    EngineSliderScroll(dialog, wParam, lParam);
    HWND slider = static_cast<HWND>(HIWORD(lParam));
    if (slider == GetDlgItem(dialog, kConfigureIntervalSlider)) {
        SaverSettings.intervalIndex = static_cast<WORD>(GetScrollPos(slider, SB_CTL));
        ShowIntervalLabel(dialog);
    } else if (slider == GetDlgItem(dialog, kConfigureVolumeSlider)) {
        SaverSettings.volume = static_cast<WORD>(GetScrollPos(slider, SB_CTL));
        ShowVolumeLabel(dialog);
    }
}

BOOL Command(HWND dialog, WPARAM id) {
    switch (id) {
        case IDOK: Ok(dialog); return TRUE;
        case IDCANCEL:
            FreePictureList(&SaverSettings);
            EndDialog(dialog, 0);
            return TRUE;
        case kConfigureProtect: FlipProtection(dialog); return FALSE;
        case kConfigureSetPassword: ChangePassword(dialog); return FALSE;
        case kConfigureHelp: EngineHelp(dialog, 0, kHelpContext); return FALSE;
        case kConfigurePictureList: OpenPictureListDialog(dialog); return TRUE;
        default: return FALSE;
    }
}

// The music entry whose number is given, split as the music list stores it.
MusicEntry MusicEntryOf(WORD number) {
    MusicEntry entry;
    ReadMusicEntry(number, &entry);
    return entry;
}

}  // namespace

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == Shell.helpMessage && Shell.helpMessage != 0) {
        EngineHelp(dialog, 0, kHelpContext);
        return FALSE;
    }
    switch (message) {
        case WM_INITDIALOG: InitDialog(dialog); return FALSE;
        case WM_COMMAND: return Command(dialog, wParam);
        case WM_HSCROLL: Scroll(dialog, wParam, lParam); return TRUE;
        default: return FALSE;
    }
}

// Offers the entries whose file exists, in list order after "(なし)", and
// selects the one that bears the chosen entry's name (the last such).
// Entries whose file or name does not fit are not offered.
WORD FillMusicCombo(HWND dialog) {
    HWND combo = GetDlgItem(dialog, kConfigureMusic);
    MusicEntry chosen = MusicEntryOf(SaverSettings.musicIndex);
    char none[kLabelBytes];
    LoadString(Shell.instance, kStrNoMusic, none, sizeof none);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
    int selected = 0;
    WORD count = ReadMusicCount();
    for (DWORD n = 1; n <= count; ++n) {
        MusicEntry entry = MusicEntryOf(static_cast<WORD>(n));
        OFSTRUCT of;
        // An empty file part names no file (a key that is not there reads so).
        if (!entry.fileFits || !entry.nameFits || entry.file[0] == '\0' ||
            OpenFile(entry.file, &of, OF_EXIST) == HFILE_ERROR)
            continue;
        LRESULT item = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name));
        if (item >= 0 && chosen.nameFits && lstrcmp(entry.name, chosen.name) == 0) selected = static_cast<int>(item);
    }
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    return 0;
}

// The number of the first entry whose name is the selected item's text;
// 0 with no selection or no such entry. Whether its file exists is not asked.
WORD GetMusicChoice(HWND dialog) {
    HWND combo = GetDlgItem(dialog, kConfigureMusic);
    LRESULT selection = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (selection < 0) return 0;
    char text[kMusicTextBytes];
    LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selection), 0);
    if (length < 0 || length >= kMusicTextBytes) return 0;
    text[0] = '\0';
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(text));
    WORD count = ReadMusicCount();
    for (DWORD n = 1; n <= count; ++n) {
        MusicEntry entry = MusicEntryOf(static_cast<WORD>(n));
        if (entry.nameFits && lstrcmp(entry.name, text) == 0) return static_cast<WORD>(n);
    }
    return 0;
}

WORD OpenPictureListDialog(HWND owner) {
    FARPROC proc = MakeProcInstanceOf(VTCOMBINEPICTRIALDLGPROC, Shell.instance);
    if (!proc) return 1;
    int result = DialogBox(Shell.instance, MAKEINTRESOURCE(kDlgPictureList), owner, ProcAs<DLGPROC>(proc));
    FreeProcInstance(proc);
    return result != 0 ? 1 : 0;
}
