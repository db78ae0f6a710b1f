// The slide-show controller: the saver window's procedure. One 100 ms timer
// counts each picture's interval, draws one step of the running effect per
// tick, has the next picture composed at the effect's midpoint and ends the
// change; while the engine shows a notice the show stands still.
#include "effects/effects.h"
#include "engine/engine.h"
#include "platform/crt.h"
#include "shell/shell.h"
#include "slideshow/slideshow.h"

namespace {

constexpr UINT kTimerId = 200;
constexpr UINT kTimerPeriod = 100;
constexpr UINT kStartupMessage = WM_USER + 1;
constexpr WORD kIntervalSeconds[] = {10, 15, 30, 60, 120, 180, 240, 300};
constexpr WORD kTicksPerSecondAtStart = 10;
constexpr WORD kTicksPerSecondAfterChange = 20;
constexpr WORD kRetryTicks = 100;
constexpr int kMusicFileBuffer = 144;
constexpr WORD kShownFlagsFailed = 1001;

struct ControllerState {
    UINT previousErrorMode;
    BYTE repaintFromCopy;
    WORD noticeFlag;
    WORD tickCounter;
    WORD wait;
    WORD listIndex;
    WORD changeActive;
    ChangeCounters change;  // step counter, staircase sub-step, phase flag, change state
    EffectId currentEffect;
    UINT timer;
    WORD soundHandle;
    BYTE* shownFlags;
};
ControllerState s_show{0, 0, 0, 0, 0, 0, 0, {}, kEffectNone, 0, 0, nullptr};

// An interval index the file may hold outside the table takes its nearest end.
WORD IntervalSeconds() {
    WORD index = SaverSettings.intervalIndex;
    constexpr WORD last = sizeof kIntervalSeconds / sizeof kIntervalSeconds[0] - 1;
    return kIntervalSeconds[index > last ? last : index];
}

// Random order needs its flags; without them the show keeps to list order.
bool RandomOrder() { return SaverSettings.randomOrder && s_show.shownFlags; }

EffectId EntryEffect(WORD index) { return SaverSettings.pictures[index].effect; }

void BlackenWindow(HWND hwnd) {
    HDC hdc = GetDC(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    PatBlt(hdc, 0, 0, r.right, r.bottom, BLACKNESS);
    ReleaseDC(hwnd, hdc);
}

LRESULT StartUp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    crt_srand(static_cast<unsigned>(crt_time()) & 0xFFFF);
    WORD code = EngineStartup(hwnd);
    if (code != 0) {
        s_show.noticeFlag = 1;
        EngineShowNotice(hwnd, code);
    }
    LoadEngineStrings();
    ReadSettings();
    EngineSetPhotoFit(SaverSettings.photoFit);
    if (SaverSettings.pictureCount == 0) {
        s_show.noticeFlag = 1;
        s_show.timer = SetTimer(hwnd, kTimerId, kTimerPeriod, nullptr);
        EngineShowNotice(hwnd, kNoticeEmptyList);
        return SaverBaseProc(hwnd, message, wParam, lParam);
    }
    EngineSoundOpen(&s_show.soundHandle, SaverSettings.volume, 1);
    char music[kMusicFileBuffer];
    GetMusicFile(music);
    if (music[0] != '\0') EngineSoundPlay(s_show.soundHandle, music, 1);
    if (SaverSettings.randomOrder) {
        AllocShownFlags();
        if (RandomOrder()) s_show.listIndex = PickRandomPicture();
    }
    code = LoadFirstPicture(hwnd, &SaverSettings.pictures[s_show.listIndex]);
    if (code != 0) {
        s_show.noticeFlag = 1;
        EngineShowNotice(hwnd, code);
        BlackenWindow(hwnd);
    }
    s_show.currentEffect = SaverSettings.autoMode ? PickRandomEffect(s_show.currentEffect) : EntryEffect(s_show.listIndex);
    s_show.timer = SetTimer(hwnd, kTimerId, kTimerPeriod, nullptr);
    s_show.wait = static_cast<WORD>(IntervalSeconds() * kTicksPerSecondAtStart);
    s_show.repaintFromCopy = 1;
    return 0;
}

void DrawEffectStep(HWND hwnd, HDC hdc) {
    HPALETTE previous = 0;
    if (PicturePalettePresent()) {
        previous = SelectPalette(hdc, PicturePalette, FALSE);
        RealizePalette(hdc);
    }
    HDC source = s_show.change.changeState == kChangeBeforeFirst ? 0 : NextPictureCopy.dc;
    StepEffect(s_show.currentEffect, {hwnd, hdc, CurrentPictureCopy.dc, source}, s_show.change);
    if (previous && IsGDIObject(previous)) SelectPalette(hdc, previous, FALSE);
}

void ComposeAtMidpoint(HWND hwnd, HDC hdc) {
    s_show.noticeFlag = 0;
    int16_t index;
    if (RandomOrder()) {
        s_show.listIndex = PickRandomPicture();
        index = static_cast<int16_t>(s_show.listIndex - 1);
    } else {
        index = static_cast<int16_t>(s_show.listIndex);
    }
    // A copy composed by the retry after a failed first picture is not kept twice.
    ReleasePictureCopy(&NextPictureCopy);
    WORD code = ComposeNextPicture(hwnd, hdc, index);
    if (code != 0) {
        EngineShowNotice(hwnd, code);
        if (code == kNoticePictureNotLoaded)
            s_show.listIndex = static_cast<WORD>((s_show.listIndex + 1) % SaverSettings.pictureCount);
        s_show.noticeFlag = 1;
        s_show.tickCounter = 0;
    }
    s_show.change.changeState = kChangeComposed;
}

void EndChange() {
    s_show.changeActive = 0;
    s_show.change.step = 0;
    s_show.tickCounter = 0;
    s_show.change.phase = kPhaseCover;
    s_show.listIndex = static_cast<WORD>((s_show.listIndex + 1) % SaverSettings.pictureCount);
    s_show.currentEffect = SaverSettings.autoMode ? PickRandomEffect(s_show.currentEffect) : EntryEffect(s_show.listIndex);
    s_show.wait = static_cast<WORD>(IntervalSeconds() * kTicksPerSecondAfterChange);
    if (NextPictureCopy.dc) {
        ReleasePictureCopy(&CurrentPictureCopy);
        CurrentPictureCopy = NextPictureCopy;
        NextPictureCopy = PictureCopy{};
        ReleaseRetiredPalette();
    }
}

LRESULT TimerTick(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ++s_show.tickCounter;
    HDC hdc = 0;
    if (s_show.noticeFlag) {
        if (EngineNoticeCode() == kNoticePictureNotLoaded && s_show.tickCounter >= kRetryTicks) {
            // The picture that failed is skipped: compose again and go on with the change.
            hdc = GetDC(hwnd);
            s_show.tickCounter = s_show.wait;
            s_show.change.changeState = kChangeComposeNow;
        } else {
            EngineNoticeTick(hwnd);
            return SaverBaseProc(hwnd, message, wParam, lParam);
        }
    } else {
        if (s_show.tickCounter >= s_show.wait) {
            s_show.changeActive = 1;
            GetClientRect(hwnd, &ChangeRectangle);
            s_show.tickCounter = 0;
        }
        if (!s_show.changeActive) return SaverBaseProc(hwnd, message, wParam, lParam);
        hdc = GetDC(hwnd);
        DrawEffectStep(hwnd, hdc);
    }
    if (s_show.change.changeState == kChangeComposeNow) ComposeAtMidpoint(hwnd, hdc);
    if (s_show.change.step == EffectStepCount(s_show.currentEffect)) EndChange();
    ReleaseDC(hwnd, hdc);
    return SaverBaseProc(hwnd, message, wParam, lParam);
}

void TearDown(HWND hwnd) {
    if (s_show.timer) KillTimer(hwnd, kTimerId);
    // Both copies go before the palettes they hold, so no DC keeps a deleted
    // palette; a copy composed before a change started goes too.
    ReleasePictureCopy(&NextPictureCopy);
    ReleasePictureCopy(&CurrentPictureCopy);
    if (PicturePalette) {
        DeleteObject(PicturePalette);
        PicturePalette = 0;
    }
    ReleaseRetiredPalette();
    if (SaverSettings.randomOrder) FreeShownFlags();
    FreePictureList(&SaverSettings);
    EngineSoundStopAll();
    EngineSoundClose(s_show.soundHandle);
    SetErrorMode(s_show.previousErrorMode);
}

LRESULT PaletteMessage(HWND hwnd) {
    return static_cast<int16_t>(EnginePaletteMessage(hwnd, PicturePalette));
}

}  // namespace

LRESULT SCREENSAVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            s_show.previousErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
            PostMessage(hwnd, kStartupMessage, wParam, lParam);
            break;
        case kStartupMessage:
            return StartUp(hwnd, message, wParam, lParam);
        case WM_TIMER:
            return TimerTick(hwnd, message, wParam, lParam);
        case WM_ERASEBKGND:
            if (!s_show.repaintFromCopy) break;
            if (CurrentPictureCopy.dc) {
                RECT r;
                GetClientRect(hwnd, &r);
                BitBlt(static_cast<HDC>(wParam), 0, 0, r.right, r.bottom, CurrentPictureCopy.dc, 0, 0, SRCCOPY);
            }
            return 0;
        case WM_QUERYNEWPALETTE:
            return PaletteMessage(hwnd);
        case WM_PALETTECHANGED:
            if (static_cast<HWND>(wParam) == hwnd) return 0;
            return PaletteMessage(hwnd);
        case WM_DESTROY:
            TearDown(hwnd);
            break;
        default:
            break;
    }
    return SaverBaseProc(hwnd, message, wParam, lParam);
}

EffectId PickRandomEffect(EffectId previous) {
    EffectId r;
    do {
        r = static_cast<EffectId>(kEffectBlindWipe + crt_rand() % 5);
    } while (r == previous);
    return r;
}

WORD AllocShownFlags() {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SaverSettings.pictureCount);
    if (!block) return kShownFlagsFailed;
    s_show.shownFlags = static_cast<BYTE*>(GlobalLock(block));
    return 0;
}

WORD PickRandomPicture() {
    WORD count = SaverSettings.pictureCount;
    bool all = true;
    for (WORD i = 0; i < count && all; ++i) all = s_show.shownFlags[i] != 0;
    if (all)
        for (WORD i = 0; i < count; ++i) s_show.shownFlags[i] = 0;
    WORD r;
    do {
        r = static_cast<WORD>(crt_rand() % count);
    } while (s_show.shownFlags[r]);
    s_show.shownFlags[r] = 1;
    return r;
}

void FreeShownFlags() {
    if (!s_show.shownFlags) return;
    HGLOBAL block = GlobalHandle(s_show.shownFlags);
    if (block) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    s_show.shownFlags = nullptr;
}
