// The dialog templates. Rectangles are x, y, width, height in dialog units.
#include "resources/resources.h"

#include "platform/user/constants.h"
#include "resources/resource_ids.h"

namespace {

// The frame shared by the templates in kPetalDialogs: a popup with a dialog border, a title bar
// and a system menu. A bit added here reaches all of them at once, so a style meant for one dialog
// belongs in its own row, as WS_VISIBLE does for kDlgConfigure. WS_CAPTION stays even where the
// row's title is empty, as in the password prompt and the wrong-password notice, because the
// system menu sits in the title bar and needs it.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Shared by the three edits of kChangePassword and the one of kGetPassword, so a password is
// masked and typed under the same rules where it is set and where it is asked for. ES_AUTOHSCROLL
// matters for that: an edit control without it stops taking characters at its right edge, and the
// boxes are 80 units wide in one dialog and 120 in the other, so the longest password would differ
// between them. WS_TABSTOP is part of the set because the labels carry none: Tab goes from edit to
// edit, then to OK and Cancel.
constexpr DWORD kPasswordEdit = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The main configuration dialog.
constexpr layer::DialogItemTemplate kConfigure[] = {
    {kConfigureIntervalBox, "button", "画面の切替間隔(&I):", 6, 4, 101, 30, BS_GROUPBOX | WS_GROUP},
    {kConfigureIntervalSlider, "ORLESLIDER", "", 16, 14, 81, 10, WS_TABSTOP},
    {kIdStatic, "static", "短い", 11, 25, 20, 8, SS_LEFT | WS_GROUP},
    {kIdStatic, "static", "長い", 85, 25, 20, 8, SS_LEFT | WS_GROUP},
    {kConfigureColourBox, "button", "切替時の色(&C)", 6, 38, 101, 30, BS_GROUPBOX | WS_GROUP},
    {kConfigureBlack, "button", "黒", 24, 52, 23, 10, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {kConfigureWhite, "button", "白", 68, 52, 23, 10, BS_AUTORADIOBUTTON},
    {kConfigurePictureList, "button", "設定(&E)...", 30, 83, 54, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {kConfigurePasswordBox, "button", "パスワード　オプション", 117, 72, 145, 40, BS_GROUPBOX | WS_GROUP | WS_TABSTOP},
    {kConfigureProtect, "button", "パスワードによるプロテクト(&R)", 122, 82, 127, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {kConfigureSetPassword, "button", "パスワードの設定(&S)...", 165, 94, 93, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {IDOK, "button", "OK", 225, 3, 40, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDCANCEL, "button", "ｷｬﾝｾﾙ", 225, 21, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    // The music box comes before the volume's group box, so that the group
    // box's Alt+V reaches the volume slider after it; the Tab order is the same.
    {kConfigureMusic, "combobox", "", 146, 16, 62, 41, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {kIdStatic, "static", "ＢＧＭ", 116, 18, 25, 8, SS_LEFT | WS_GROUP},
    {kConfigureVolumeBox, "button", "音量(&V):", 117, 38, 101, 30, BS_GROUPBOX},
    {kConfigureVolumeSlider, "ORLESLIDER", "", 127, 48, 81, 10, WS_TABSTOP},
    {kIdStatic, "static", "小", 125, 59, 10, 8, SS_LEFT | WS_GROUP},
    {kIdStatic, "static", "大", 201, 59, 10, 8, SS_LEFT | WS_GROUP},
    {kIdStatic, "button", "画面の設定", 6, 72, 101, 39, BS_GROUPBOX},
    {kConfigureRandomOrder, "button", "ランダム表示", 27, 98, 62, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
};

// The picture list dialog.
constexpr layer::DialogItemTemplate kPictureList[] = {
    // Wide enough for the label on one line in the system font.
    {kIdStatic, "static", "エフェクト(&E):", 5, 5, 58, 10, SS_LEFT},
    {kPicturesAutoMode, "button", "おまかせモード", 67, 3, 85, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    {kPicturesEffect, "combobox", "", 65, 20, 88, 55, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {kIdStatic, "static", "ビットマップ(&B):", 5, 37, 70, 8, SS_LEFT},
    {kPicturesList, "listbox", "", 5, 50, 215, 75,
     LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_USETABSTOPS | LBS_DISABLENOSCROLL | WS_HSCROLL | WS_VSCROLL | WS_BORDER |
         WS_TABSTOP},
    {kPicturesAdd, "button", "追加(&A)", 10, 130, 40, 14, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {kPicturesDelete, "button", "削除(&D)", 60, 130, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {kPicturesChange, "button", "変更(&C)", 110, 130, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {kPicturesReorder, "button", "順序変更(&O)...", 159, 130, 61, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {IDOK, "button", "OK", 180, 5, 40, 14, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDCANCEL, "button", "ｷｬﾝｾﾙ", 180, 25, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The move-to dialog: the selected picture's new place.
constexpr layer::DialogItemTemplate kOrderReplace[] = {
    {kIdStatic, "static", "順序変更(&O)", 5, 5, 48, 9, SS_LEFT},
    {kIdStatic, "static", "選択されているビットマップを", 5, 20, 127, 8, SS_LEFT},
    {kOrderPosition, "edit", "", 5, 33, 32, 12, WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL},
    {kIdStatic, "static", "番目に移動します", 44, 34, 71, 8, SS_LEFT},
    {IDOK, "button", "OK", 15, 54, 40, 14, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDCANCEL, "button", "ｷｬﾝｾﾙ", 76, 54, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The add-pictures dialog.
constexpr layer::DialogItemTemplate kAddPictures[] = {
    {kIdStatic, "static", "ファイル名(&F):", 6, 8, 65, 9, SS_LEFT},
    {kAddFiles, "listbox", "", 5, 20, 90, 80,
     LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL | LBS_DISABLENOSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {kAddSelectAll, "button", "すべて選択(&A)", 10, 102, 61, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    {kIdStatic, "static", "ファイルの種類(&T):", 5, 120, 90, 9, SS_LEFT},
    {kAddFileType, "combobox", "", 5, 130, 90, 45,
     CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {kIdStatic, "static", "ディレクトリ(&D):", 105, 7, 92, 9, SS_LEFT},
    {kAddDirectory, "static", "c:\\windows", 105, 20, 92, 9, SS_LEFT | SS_NOPREFIX},
    {kAddDirectories, "listbox", "", 105, 34, 90, 50,
     LBS_NOTIFY | LBS_SORT | LBS_DISABLENOSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {kIdStatic, "static", "ドライブ(&V):", 105, 90, 92, 9, SS_LEFT},
    {kAddDrives, "combobox", "", 105, 100, 90, 45,
     CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_DISABLENOSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {kIdStatic, "static", "エフェクト(&E)：", 105, 120, 65, 8, SS_LEFT},
    {kAddEffect, "combobox", "", 105, 130, 90, 75, CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL | WS_VSCROLL | WS_TABSTOP},
    {IDOK, "button", "OK", 210, 5, 50, 14, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDCANCEL, "button", "ｷｬﾝｾﾙ", 210, 30, 50, 14, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
};

// The change-password dialog.
constexpr layer::DialogItemTemplate kChangePassword[] = {
    {kChangeOldLabel, "static", "旧パスワード(&O):", 4, 5, 80, 14, SS_LEFT | WS_GROUP},
    {kChangeOldEdit, "edit", "", 103, 3, 80, 14, kPasswordEdit},
    {kChangeNewLabel, "static", "新パスワード(&N):", 4, 23, 80, 14, SS_LEFT | WS_GROUP},
    {kChangeNewEdit, "edit", "", 103, 21, 80, 14, kPasswordEdit},
    {kChangeConfirmLabel, "static", "新パスワードの再入力(&R):", 4, 41, 100, 14, SS_LEFT | WS_GROUP},
    {kChangeConfirmEdit, "edit", "", 103, 39, 80, 14, kPasswordEdit},
    {IDOK, "button", "OK", 10, 59, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "button", "ｷｬﾝｾﾙ", 60, 59, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The password prompt.
constexpr layer::DialogItemTemplate kGetPassword[] = {
    {kPromptIcon, "static", "", 3, 3, 32, 32, SS_ICON},
    {kIdStatic, "static", "パスワードを入力してください", 29, 7, 140, 14, SS_LEFT | WS_GROUP},
    {kPromptEdit, "edit", "", 29, 20, 120, 14, kPasswordEdit},
    {IDOK, "button", "OK", 40, 40, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "button", "ｷｬﾝｾﾙ", 100, 40, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The wrong-password notice.
constexpr layer::DialogItemTemplate kInvalidPassword[] = {
    {kNoticeIcon, "static", "", 3, 3, 16, 16, SS_ICON},
    {kIdStatic, "static", "パスワードが一致しません。\n再度入力してください。", 27, 8, 125, 24, SS_LEFT | WS_GROUP},
    {IDOK, "button", "OK", 65, 32, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};

}  // namespace

// A row is id, style, title, x, y, width, height and the item array; an item's rectangle counts
// from the dialog's own corner. After moving a control, check that it still fits: in kConfigure
// the OK button ends at 225 + 40 = 265 of 268, the password box at 72 + 40 = 112 of 114. A
// combobox may seem to overrun, since its height includes the dropped list: kAddEffect reaches 130
// + 75 = 205 in a dialog 148 high. Control ids need to differ only within one dialog: 161 is
// kConfigureRandomOrder in one and kPicturesAutoMode in another.
extern const layer::DialogTemplate kPetalDialogs[] = {
    {kDlgConfigure, kModal | WS_VISIBLE, "TORVA Engine", 56, 26, 268, 114, kConfigure},
    {kDlgPictureList, kModal, "TORVA Engine", 30, 3, 226, 150, kPictureList},
    {kDlgOrderReplace, kModal, "TORVA Engine", 5, 15, 132, 76, kOrderReplace},
    {kDlgAddPictures, kModal, "ビットマップ追加", 18, 20, 266, 148, kAddPictures},
    {kDlgChangePassword, kModal, "TORVA Engine", 6, 16, 190, 79, kChangePassword},
    {kDlgGetPassword, kModal, "", 250, 175, 175, 60, kGetPassword},
    {kDlgInvalidPassword, kModal, "", 8, 16, 169, 54, kInvalidPassword},
};
// Worked out here because the array's length is known only where its rows are seen: a declaration
// with empty brackets in another source file has an incomplete type, and sizeof does not compile
// on it. The count follows the table, so a new row needs no second edit. The word extern is needed
// on both definitions, since a const object at namespace scope is otherwise private to its source
// file and the linker would not find it. The item arrays need no such thing: they stay in the
// unnamed namespace and are reached through the table's rows.
extern const size_t kPetalDialogCount = sizeof kPetalDialogs / sizeof kPetalDialogs[0];
