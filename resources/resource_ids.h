// The program's resource ids: dialog templates and their controls, the
// string table, the cursor and the icon. The templates, the procedures and
// the tests all name them from here.
#pragma once

#include "platform/types.h"

// Dialog templates.
constexpr WORD kDlgPictureList = 160;
constexpr WORD kDlgOrderReplace = 170;
constexpr WORD kDlgAddPictures = 180;
constexpr WORD kDlgChangePassword = 2000;
constexpr WORD kDlgGetPassword = 2001;
constexpr WORD kDlgInvalidPassword = 2002;
constexpr WORD kDlgConfigure = 2003;

// A control that is never asked for by id.
constexpr int kIdStatic = -1;

// The main configuration dialog (kDlgConfigure).
constexpr int kConfigureProtect = 108;      // check box: password protection
constexpr int kConfigureSetPassword = 109;  // opens the change-password dialog
constexpr int kConfigureHelp = 110;         // command: help
constexpr int kConfigureIntervalSlider = 151;
constexpr int kConfigurePictureList = 152;  // opens the picture list dialog
constexpr int kConfigureBlack = 153;        // radio button "黒"
constexpr int kConfigureWhite = 154;        // radio button "白"
constexpr int kConfigureIntervalBox = 155;  // group box showing the interval label
constexpr int kConfigureColourBox = 156;
constexpr int kConfigurePasswordBox = 157;
constexpr int kConfigureVolumeBox = 158;  // group box showing the volume label
constexpr int kConfigureVolumeSlider = 159;
constexpr int kConfigureMusic = 160;  // combo box of the music list
constexpr int kConfigureRandomOrder = 161;

// The picture list dialog (kDlgPictureList).
constexpr int kPicturesAutoMode = 161;  // check box "おまかせモード"
constexpr int kPicturesEffect = 162;    // combo box of the effects, index k for EffectId 301 + k
constexpr int kPicturesList = 163;      // owner-drawn list box, one row per picture
constexpr int kPicturesAdd = 164;
constexpr int kPicturesDelete = 165;
constexpr int kPicturesChange = 166;
constexpr int kPicturesReorder = 167;

// The move-to dialog (kDlgOrderReplace).
constexpr int kOrderPosition = 171;  // edit box: the new place, from 1

// The add-pictures dialog (kDlgAddPictures).
constexpr int kAddFiles = 181;        // list box of the files, many selections
constexpr int kAddSelectAll = 182;    // check box "すべて選択(&A)"
constexpr int kAddFileType = 183;     // combo box of the file types
constexpr int kAddDirectory = 184;    // static: the current drive and directory
constexpr int kAddDirectories = 185;  // list box of the subdirectories
constexpr int kAddDrives = 186;       // combo box of the drives
constexpr int kAddEffect = 187;       // combo box: "おまかせモード", then the effects

// The change-password dialog (kDlgChangePassword).
constexpr int kChangeOldLabel = 100;
constexpr int kChangeNewLabel = 101;
constexpr int kChangeConfirmLabel = 102;
constexpr int kChangeOldEdit = 104;
constexpr int kChangeNewEdit = 105;
constexpr int kChangeConfirmEdit = 106;
constexpr int kChangeHelp = 109;  // command: help

// The password prompt (kDlgGetPassword) and the wrong-password notice (kDlgInvalidPassword).
constexpr int kPromptEdit = 107;
constexpr int kPromptIcon = 108;
constexpr int kNoticeIcon = 108;

// The string table.
constexpr UINT kStrFileFilter = 201;       // the file-open dialog's filter
constexpr UINT kKeyPictureCount = 203;     // "総数"
constexpr UINT kKeyBlackTransition = 204;  // "切替色が黒"
constexpr UINT kKeyInterval = 205;         // "待ち時間"
constexpr UINT kKeyAutoMode = 206;         // "おまかせモード"
constexpr UINT kKeyMusicIndex = 207;       // "ＢＧＭセレクト"
constexpr UINT kKeyVolume = 208;           // "音量"
constexpr UINT kKeyRandomOrder = 209;      // "ランダム表示"
constexpr UINT kStrIntervalLabel = 210;    // 210 + interval index: "10秒" .. "5分"
constexpr UINT kIntervalLabelCount = 8;
constexpr UINT kStrSampleMusicFile = 218;  // 218..221, the sample music list's files
constexpr UINT kStrNoMusic = 222;          // "(なし)"
constexpr UINT kStrSampleMusicName = 223;  // 223..226, their names
constexpr UINT kKeyMusicCount = 227;       // "曲数"
constexpr UINT kKeyMusicEntry = 228;       // "曲", followed by the entry's number
constexpr UINT kStrNotSaved = 229;         // the settings file could not be written; %s its name
constexpr UINT kKeyPhotoFit = 230;         // "写真表示"
constexpr UINT kStrBlindWipe = 301;        // the effects' names, 301..305
constexpr UINT kStrWinkWipe = 302;
constexpr UINT kStrStaircaseWipe = 303;
constexpr UINT kStrScroll = 304;
constexpr UINT kStrStandard = 305;
constexpr UINT kStrSectionName = 1007;  // "Screen Saver.ペタリナ"

// The cursor shown while a picture is dragged in the picture list.
constexpr WORD kCursorDrag = 238;

// The saver window class's icon; the program carries none, so the class has none.
constexpr WORD kIconSaver = 100;
