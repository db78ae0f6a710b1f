// The transition effects: the two-phase step protocol and the five effects.
// Each step draws one tick of a change on a monitor, from the monitor's
// rectangle, the step and the few values the controller keeps.
#pragma once

#include "platform/win16.h"
#include "resources/resource_ids.h"

// A transition effect; each valid value is also the string id of its display name.
using EffectId = WORD;
constexpr EffectId kEffectNone = 0;
constexpr EffectId kEffectBlindWipe = kStrBlindWipe;
constexpr EffectId kEffectWinkWipe = kStrWinkWipe;
constexpr EffectId kEffectStaircaseWipe = kStrStaircaseWipe;
constexpr EffectId kEffectScroll = kStrScroll;
constexpr EffectId kEffectStandard = kStrStandard;
// The effects' ids follow each other, in the order of the effect boxes.
constexpr WORD kEffectCount = kEffectStandard - kEffectBlindWipe + 1;
constexpr bool ValidEffect(EffectId effect) { return effect >= kEffectBlindWipe && effect <= kEffectStandard; }

// The controller's state of a picture change, written by an effect's midpoint step.
constexpr WORD kChangeBeforeFirst = 51;
constexpr WORD kChangeComposeNow = 52;
constexpr WORD kChangeComposed = 53;

// The phase flag.
constexpr WORD kPhaseCover = 0;
constexpr WORD kPhaseReveal = 1;

// Module state, named as all of the program's is (settings.h): what the
// controller lends to every step beyond its arguments, set when a change
// starts. The transition colour, BLACKNESS or WHITENESS, is what every cover
// phase fills with. What a change keeps between its steps is kept for each
// monitor (MonitorChange).
extern DWORD TransitionColour;

// The counters of a change that the controller keeps and lends to every step.
struct ChangeCounters {
    WORD step = 0;     // k
    WORD subStep = 0;  // j, the Staircase wipe's tick within a row
    WORD phase = kPhaseCover;
    WORD changeState = kChangeBeforeFirst;
};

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

// A monitor of the saver's window. A change is drawn on each monitor as if
// it were the whole screen: the steps work in the monitor's own coordinates,
// from 0, 0, their drawing moved onto it and clipped to it, and what a change
// keeps between its steps is kept for each monitor.
struct MonitorChange {
    RECT area;  // the monitor's part of the window, in client coordinates
    // Set to the monitor's own rectangle when a change starts. Wink wipe
    // keeps its band in top and bottom, Scroll its edge in right.
    RECT changeRectangle;
    BlindStrip blindStrips[kBlindStrips];  // built at the first step of a Blind wipe
};
constexpr WORD kMostMonitors = 16;

// The monitor as its steps see it: the screen, from 0, 0.
RECT MonitorScreen(const MonitorChange& monitor);

// A change starts on every monitor: each one's change rectangle is its screen.
void BeginChange(MonitorChange* monitors, WORD count);

// What a step draws on and copies from: the picture copies are the window's
// size, each monitor's part of them at its place.
struct StepTargets {
    HDC screen;
    HDC current;  // the current picture copy, which Scroll's cover phase slides out
    HDC next;     // the next picture copy; none until the change's composition
    MonitorChange* monitors;
    WORD monitorCount;
};

// One effect: its step count and its tick on one monitor, which draws the
// step and advances the counters. The controller, the tests and the
// benchmark all run changes through this one table.
struct EffectEntry {
    EffectId id;
    WORD steps;
    void (*tick)(WORD n, const StepTargets& targets, MonitorChange& monitor, ChangeCounters& counters);
};

// The entry of an effect; nullptr for no effect (0, or a number that names none).
const EffectEntry* FindEffect(EffectId effect);

// 0 for no effect: the change ends in the tick in which it starts.
WORD EffectStepCount(EffectId effect);

// One tick of a change with the effect, the same step on every monitor; no
// effect draws nothing.
void StepEffect(EffectId effect, const StepTargets& targets, ChangeCounters& counters);

void DrawStandardStep(const MonitorChange& monitor, HDC screen, HDC next, WORD k, WORD* phase, WORD* changeState);
void DrawScrollStep(MonitorChange& monitor, WORD n, WORD k, HDC screen, HDC current, HDC next, WORD* phase,
                    WORD* changeState);
void DrawWinkWipeStep(MonitorChange& monitor, WORD n, WORD k, WORD* phase, HDC screen, HDC next, WORD* changeState);

void BuildBlindStrips(MonitorChange& monitor);
void DrawBlindWipeStep(MonitorChange& monitor, WORD n, WORD k, WORD* phase, HDC screen, HDC next, WORD* changeState);
void DrawStaircaseWipeStep(const MonitorChange& monitor, WORD n, WORD k, WORD nc, WORD j, HDC screen, HDC next,
                           WORD* phase, WORD* changeState);
