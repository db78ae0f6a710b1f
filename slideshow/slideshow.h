// The slide show: the saver window's procedure, its controller, and the
// composition of each picture into a screen-sized memory image.
#pragma once

#include "effects/effects.h"
#include "platform/win16.h"
#include "settings/settings.h"

// A screen-sized memory image: a memory DC, its client-sized bitmap, the
// bitmap the DC held when it was made, and the list entry composed into it.
struct PictureCopy {
    HDC dc;
    HBITMAP bitmap;
    HBITMAP original;
    WORD entry;
};

// Module state, named as all of the program's is (settings.h): the
// composition's, shared with the controller.
extern HPALETTE PicturePalette;  // of the picture last loaded; none when cleared
extern PictureCopy CurrentPictureCopy;
extern PictureCopy NextPictureCopy;
// The monitors of the saver's window, each showing the picture placed on it
// and each change drawn on it as if it were the screen.
extern MonitorChange Monitors[kMostMonitors];
extern WORD MonitorCount;

// The monitors' parts of the window's client area, as the system tells of
// them; the whole client area where it tells of none.
void FindMonitors(HWND hwnd);

// Result codes of the composing operations.
constexpr WORD kComposed = 0;

struct Placement {
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
};
// Where a picture goes on a monitor (its area in client coordinates).
Placement PlacePicture(int16_t pictureWidth, int16_t pictureHeight, const RECT& area);

WORD LoadFirstPicture(HWND hwnd, const PictureEntry* entry);
WORD ComposeNextPicture(HWND hwnd, HDC windowDC, int16_t index);
// Selects the remembered bitmap back, deletes the image's bitmap and DC and
// clears the handles; each part only when it exists.
void ReleasePictureCopy(PictureCopy* copy);
// The palette a composition replaced, deleted once no picture copy holds it.
void ReleaseRetiredPalette();
BOOL PicturePalettePresent();

LRESULT SCREENSAVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The transition colour the controller lends to a change's steps: BLACKNESS,
// or WHITENESS when the setting "切替色が黒" is 0.
DWORD SettingTransitionColour();
EffectId PickRandomEffect(EffectId previous);
WORD AllocShownFlags();
WORD PickRandomPicture();
void FreeShownFlags();
