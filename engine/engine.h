// The engine library TORVA2 as the program calls it: pictures and palettes,
// sound, the slider, notices, texts and help. Words, codes and handles are
// 16-bit. The library itself lives in platform/torva2.
#pragma once

#include "platform/win16.h"

// Notice codes.
constexpr WORD kNoticePictureNotLoaded = 1016;
constexpr WORD kNoticeOutOfGdiMemory = 1021;
constexpr WORD kNoticeEmptyList = 1022;

// Memory.
void* EngineAlloc(DWORD size);
void EngineFree(void* block);

// Palettes: the result of WM_QUERYNEWPALETTE and WM_PALETTECHANGED.
WORD EnginePaletteMessage(HWND hwnd, HPALETTE palette);

// Dialogs: called at each WM_INITDIALOG; centres the dialog over its owner.
void EngineInitDialog(HWND dialog);

// Texts 1000 to 1009 into a buffer of the capacity the program gives each.
void EngineLoadString(WORD id, LPSTR buffer);

// The slider, class "ORLESLIDER".
void EngineSliderScroll(HWND dialog, WPARAM wParam, LPARAM lParam);
void EngineSliderSetup(HWND dialog, int id, int minimum, int maximum, int position);
void EngineSetItemNumber(HWND dialog, int id, int value);
void EngineSetItemText(HWND dialog, int id, LPCSTR text);

// Sound.
WORD EngineSoundAvailable();
WORD EngineVolumeAvailable();
void EngineSoundOpen(WORD* handle, WORD volume, WORD flags);
void EngineSoundPlay(WORD handle, LPCSTR path, WORD flags);
void EngineSoundStopAll();
void EngineSoundClose(WORD handle);

// Pictures: a bitmap compatible with the DC, or 0; the picture's palette, or
// none, through the pointer. The caller deletes both.
HBITMAP EngineLoadPicture(HDC hdc, LPCSTR path, HPALETTE* palette);
// How the pictures loaded from now on that are photos meet the screen: 0
// shrunk to fit inside it, 1 shrunk to cover it (the overflow cropped,
// centred), 2 at their own size, as bitmaps are; any other value is 0.
void EngineSetPhotoFit(WORD way);

// Start-up and notices.
WORD EngineStartup(HWND hwnd);
void EngineShowNotice(HWND hwnd, WORD code);
void EngineNoticeTick(HWND hwnd);
WORD EngineNoticeCode();

// Help for the main dialog.
void EngineHelp(HWND dialog, WORD command, WORD context);
