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
constexpr WORD kTicksPerSecond = 1000 / kTimerPeriod;
// At 100 ms a tick, a failed picture's notice stands for about ten seconds before the next one is
// tried.
constexpr WORD kRetryTicks = 100;
constexpr int kMusicFileBuffer = 144;
// StartUp does not look at this result; it asks RandomOrder, which tests the flags pointer itself.
constexpr WORD kShownFlagsFailed = 1001;

// Module state, named as all of the program's is (settings.h).
struct ControllerState {
    UINT previousErrorMode;
    // Stays 0 until StartUp has finished with a non-empty list; until then WM_ERASEBKGND goes to
    // the base procedure.
    BYTE repaintFromCopy;
    WORD noticeFlag;
    WORD tickCounter;
    // In ticks, not seconds. The longest, 300 * 20 = 6000, fits a WORD.
    WORD wait;
    WORD listIndex;
    WORD changeActive;
    ChangeCounters change;  // step counter, staircase sub-step, phase flag, change state
    EffectId currentEffect;
    UINT timer;
    WORD soundHandle;
    BYTE* shownFlags;
};
ControllerState Controller{0, 0, 0, 0, 0, 0, 0, {}, kEffectNone, 0, 0, nullptr};

// The ticks a picture stays, the first as every later one: the interval as
// its label gives it. An interval index the file may hold outside the table
// takes its nearest end.
WORD IntervalTicks() {
    WORD index = SaverSettings.intervalIndex;
    constexpr WORD last = sizeof kIntervalSeconds / sizeof kIntervalSeconds[0] - 1;
    return static_cast<WORD>(kIntervalSeconds[index > last ? last : index] * kTicksPerSecond);
}

// Random order needs its flags; without them the show keeps to list order.
bool RandomOrder() { return SaverSettings.randomOrder && Controller.shownFlags; }

// No range check here: index must be below pictureCount.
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
        Controller.noticeFlag = 1;
        EngineShowNotice(hwnd, code);
    }
    LoadEngineStrings();
    ReadSettings();
    KeepProtectionAtStart();
    EngineSetPhotoFit(SaverSettings.photoFit);
    if (SaverSettings.pictureCount == 0) {
        Controller.noticeFlag = 1;
        Controller.timer = SetTimer(hwnd, kTimerId, kTimerPeriod, nullptr);
        EngineShowNotice(hwnd, kNoticeEmptyList);
        return SaverBaseProc(hwnd, message, wParam, lParam);
    }
    EngineSoundOpen(&Controller.soundHandle, SaverSettings.volume, 1);
    char music[kMusicFileBuffer];
    GetMusicFile(music);
    if (music[0] != '\0') EngineSoundPlay(Controller.soundHandle, music, 1);
    if (SaverSettings.randomOrder) {
        AllocShownFlags();
        if (RandomOrder()) Controller.listIndex = PickRandomPicture();
    }
    FindMonitors(hwnd);
    code = LoadFirstPicture(hwnd, &SaverSettings.pictures[Controller.listIndex]);
    if (code != 0) {
        Controller.noticeFlag = 1;
        EngineShowNotice(hwnd, code);
        BlackenWindow(hwnd);
    }
    Controller.currentEffect =
        SaverSettings.autoMode ? PickRandomEffect(Controller.currentEffect) : EntryEffect(Controller.listIndex);
    Controller.timer = SetTimer(hwnd, kTimerId, kTimerPeriod, nullptr);
    Controller.wait = IntervalTicks();
    Controller.repaintFromCopy = 1;
    return 0;
}

void DrawEffectStep(HDC hdc) {
    HPALETTE previous = 0;
    if (PicturePalettePresent()) {
        previous = SelectPalette(hdc, PicturePalette, FALSE);
        RealizePalette(hdc);
    }
    HDC source = Controller.change.changeState == kChangeBeforeFirst ? 0 : NextPictureCopy.dc;
    StepEffect(Controller.currentEffect, {hdc, CurrentPictureCopy.dc, source, Monitors, MonitorCount},
               Controller.change);
    if (previous && IsGDIObject(previous)) SelectPalette(hdc, previous, FALSE);
}

void ComposeAtMidpoint(HWND hwnd, HDC hdc) {
    Controller.noticeFlag = 0;
    int16_t index;
    if (RandomOrder()) {
        Controller.listIndex = PickRandomPicture();
        index = static_cast<int16_t>(Controller.listIndex - 1);
    } else {
        index = static_cast<int16_t>(Controller.listIndex);
    }
    // A copy composed by the retry after a failed first picture is not kept twice.
    ReleasePictureCopy(&NextPictureCopy);
    WORD code = ComposeNextPicture(hwnd, hdc, index);
    if (code != 0) {
        EngineShowNotice(hwnd, code);
        if (code == kNoticePictureNotLoaded)
            Controller.listIndex = static_cast<WORD>((Controller.listIndex + 1) % SaverSettings.pictureCount);
        Controller.noticeFlag = 1;
        Controller.tickCounter = 0;
    }
    Controller.change.changeState = kChangeComposed;
}

void EndChange() {
    Controller.changeActive = 0;
    Controller.change.step = 0;
    Controller.change.subStep = 0;
    Controller.tickCounter = 0;
    Controller.change.phase = kPhaseCover;
    Controller.listIndex = static_cast<WORD>((Controller.listIndex + 1) % SaverSettings.pictureCount);
    Controller.currentEffect =
        SaverSettings.autoMode ? PickRandomEffect(Controller.currentEffect) : EntryEffect(Controller.listIndex);
    Controller.wait = IntervalTicks();
    if (NextPictureCopy.dc) {
        ReleasePictureCopy(&CurrentPictureCopy);
        CurrentPictureCopy = NextPictureCopy;
        NextPictureCopy = PictureCopy{};
        ReleaseRetiredPalette();
    }
}

LRESULT TimerTick(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ++Controller.tickCounter;
    HDC hdc = 0;
    if (Controller.noticeFlag) {
        if (EngineNoticeCode() == kNoticePictureNotLoaded && Controller.tickCounter >= kRetryTicks) {
            // The picture that failed is skipped: compose again and go on with the change.
            hdc = GetDC(hwnd);
            Controller.tickCounter = Controller.wait;
            Controller.change.changeState = kChangeComposeNow;
        } else {
            EngineNoticeTick(hwnd);
            return SaverBaseProc(hwnd, message, wParam, lParam);
        }
    } else {
        if (Controller.tickCounter >= Controller.wait) {
            Controller.changeActive = 1;
            BeginChange(Monitors, MonitorCount);
            TransitionColour = SettingTransitionColour();
            Controller.tickCounter = 0;
        }
        if (!Controller.changeActive) return SaverBaseProc(hwnd, message, wParam, lParam);
        hdc = GetDC(hwnd);
        DrawEffectStep(hdc);
    }
    if (Controller.change.changeState == kChangeComposeNow) ComposeAtMidpoint(hwnd, hdc);
    if (Controller.change.step == EffectStepCount(Controller.currentEffect)) EndChange();
    ReleaseDC(hwnd, hdc);
    return SaverBaseProc(hwnd, message, wParam, lParam);
}

// Both copies go before the palettes they hold, so no DC keeps a deleted
// palette; a copy composed before a change started goes too.
void ReleasePictures() {
    ReleasePictureCopy(&NextPictureCopy);
    ReleasePictureCopy(&CurrentPictureCopy);
    if (PicturePalette) {
        DeleteObject(PicturePalette);
        PicturePalette = 0;
    }
    ReleaseRetiredPalette();
}

// The screen took a new size: the window covers it again and the current
// picture is placed on it again. A change under way ends at once with the
// picture it brings when that is composed, and otherwise starts again at the
// next tick; a notice shows again, over the new screen.
void FollowDisplay(HWND hwnd, WORD width, WORD height) {
    MoveWindow(hwnd, 0, 0, width, height, TRUE);
    FindMonitors(hwnd);
    WORD code = 0;
    if (Controller.repaintFromCopy) {
        if (Controller.changeActive && NextPictureCopy.dc) {
            EndChange();
        } else if (Controller.changeActive) {
            Controller.changeActive = 0;
            Controller.change = ChangeCounters{0, 0, kPhaseCover, Controller.change.changeState};
            Controller.tickCounter = Controller.wait;
        }
        if (CurrentPictureCopy.dc) {
            const WORD entry = CurrentPictureCopy.entry;
            ReleasePictures();
            code = LoadFirstPicture(hwnd, &SaverSettings.pictures[entry]);
        }
    }
    if (code != 0) {
        Controller.noticeFlag = 1;
        Controller.tickCounter = 0;
    }
    if (Controller.noticeFlag) EngineShowNotice(hwnd, code != 0 ? code : EngineNoticeCode());
}

void TearDown(HWND hwnd) {
    if (Controller.timer) KillTimer(hwnd, kTimerId);
    ReleasePictures();
    if (SaverSettings.randomOrder) FreeShownFlags();
    FreePictureList(&SaverSettings);
    EngineSoundStopAll();
    EngineSoundClose(Controller.soundHandle);
    SetErrorMode(Controller.previousErrorMode);
}

LRESULT PaletteMessage(HWND hwnd) { return static_cast<int16_t>(EnginePaletteMessage(hwnd, PicturePalette)); }

}  // namespace

LRESULT SCREENSAVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            Controller.previousErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
            PostMessage(hwnd, kStartupMessage, wParam, lParam);
            break;
        case kStartupMessage: return StartUp(hwnd, message, wParam, lParam);
        case WM_TIMER: return TimerTick(hwnd, message, wParam, lParam);
        case WM_ERASEBKGND:
            if (!Controller.repaintFromCopy) break;
            if (CurrentPictureCopy.dc) {
                RECT r;
                GetClientRect(hwnd, &r);
                BitBlt(static_cast<HDC>(wParam), 0, 0, r.right, r.bottom, CurrentPictureCopy.dc, 0, 0, SRCCOPY);
            }
            return 0;
        case WM_QUERYNEWPALETTE: return PaletteMessage(hwnd);
        case WM_PALETTECHANGED:
            if (static_cast<HWND>(wParam) == hwnd) return 0;
            return PaletteMessage(hwnd);
        case WM_DISPLAYCHANGE: FollowDisplay(hwnd, LOWORD(lParam), HIWORD(lParam)); break;
        case WM_DESTROY: TearDown(hwnd); break;
        default: break;
    }
    return SaverBaseProc(hwnd, message, wParam, lParam);
}

DWORD SettingTransitionColour() { return SaverSettings.blackTransition != 0 ? BLACKNESS : WHITENESS; }

EffectId PickRandomEffect(EffectId previous) {
    EffectId r;
    do { r = static_cast<EffectId>(kEffectBlindWipe + crt_rand() % kEffectCount); } while (r == previous);
    return r;
}

WORD AllocShownFlags() {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SaverSettings.pictureCount);
    if (!block) return kShownFlagsFailed;
    Controller.shownFlags = static_cast<BYTE*>(GlobalLock(block));
    return 0;
}

WORD PickRandomPicture() {
    WORD count = SaverSettings.pictureCount;
    bool all = true;
    for (WORD i = 0; i < count && all; ++i) all = Controller.shownFlags[i] != 0;
    if (all)
        for (WORD i = 0; i < count; ++i) Controller.shownFlags[i] = 0;
    WORD r;
    do { r = static_cast<WORD>(crt_rand() % count); } while (Controller.shownFlags[r]);
    Controller.shownFlags[r] = 1;
    return r;
}

void FreeShownFlags() {
    if (!Controller.shownFlags) return;
    HGLOBAL block = GlobalHandle(Controller.shownFlags);
    if (block) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    Controller.shownFlags = nullptr;
}
