// The transition effects: the two-phase step protocol and the five effects.
// Each step draws one tick of a change from the client rectangle, the step
// and the few values the controller keeps.
#pragma once

#include "platform/win16.h"
#include "settings/settings.h"

// The controller's state of a picture change, written by an effect's midpoint step.
constexpr WORD kChangeBeforeFirst = 51;
constexpr WORD kChangeComposeNow = 52;
constexpr WORD kChangeComposed = 53;

// The phase flag.
constexpr WORD kPhaseCover = 0;
constexpr WORD kPhaseReveal = 1;

// Kept between the steps of a change; the controller sets it to the client
// rectangle when a change starts. Wink wipe keeps its band in top and bottom,
// Scroll its edge in right.
extern RECT ChangeRectangle;

// BLACKNESS or WHITENESS, from the setting "切替色が黒".
DWORD TransitionColour();

WORD EffectStepCount(EffectId effect);

void DrawStandardStep(HWND hwnd, HDC screen, HDC next, WORD k, WORD* phase, WORD* changeState);
void DrawScrollStep(HWND hwnd, WORD n, WORD k, HDC screen, HDC current, HDC next, WORD* phase, WORD* changeState);
void DrawWinkWipeStep(HWND hwnd, WORD n, WORD k, WORD* phase, HDC screen, HDC next, WORD* changeState);

// The blind strip table: ten strips from the top down, then the remainder strip.
struct BlindStrip {
    int16_t top;
    int16_t bottom;
    int16_t height;
    int16_t upperStart;
    int16_t upperHeight;
    int16_t lowerStart;
    int16_t lowerHeight;
    int16_t middle;
};
constexpr int kBlindStrips = 11;
extern BlindStrip BlindStripTable[kBlindStrips];

void BuildBlindStrips(HWND hwnd, BlindStrip* table);
void DrawBlindWipeStep(HWND hwnd, WORD n, WORD k, WORD* phase, HDC screen, HDC next, WORD* changeState);
void DrawStaircaseWipeStep(HWND hwnd, WORD n, WORD k, WORD nc, WORD j, HDC screen, HDC next, WORD* phase,
                           WORD* changeState);
