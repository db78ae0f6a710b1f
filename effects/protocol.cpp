// The step protocol shared by the effects: the table of effects with their
// step counts and ticks, the transition colour and the change rectangle the
// controller lends to every step.
#include "effects/effects.h"

RECT ChangeRectangle;
DWORD TransitionColour;

namespace {

constexpr WORD kStaircaseColumns = 8;

void BlindWipeTick(WORD n, const StepTargets& t, ChangeCounters& c) {
    if (c.step == 0) BuildBlindStrips(t.hwnd, BlindStripTable);
    DrawBlindWipeStep(t.hwnd, n, c.step, &c.phase, t.screen, t.next, &c.changeState);
    ++c.step;
}

void WinkWipeTick(WORD n, const StepTargets& t, ChangeCounters& c) {
    DrawWinkWipeStep(t.hwnd, n, c.step, &c.phase, t.screen, t.next, &c.changeState);
    ++c.step;
}

// Each row takes one tick per column.
void StaircaseWipeTick(WORD n, const StepTargets& t, ChangeCounters& c) {
    DrawStaircaseWipeStep(t.hwnd, n, c.step, kStaircaseColumns, c.subStep, t.screen, t.next, &c.phase,
                          &c.changeState);
    if (++c.subStep == kStaircaseColumns) {
        c.subStep = 0;
        ++c.step;
    }
}

void ScrollTick(WORD n, const StepTargets& t, ChangeCounters& c) {
    DrawScrollStep(t.hwnd, n, c.step, t.screen, t.current, t.next, &c.phase, &c.changeState);
    ++c.step;
}

void StandardTick(WORD, const StepTargets& t, ChangeCounters& c) {
    DrawStandardStep(t.hwnd, t.screen, t.next, c.step, &c.phase, &c.changeState);
    ++c.step;
}

constexpr EffectEntry kEffectTable[] = {
    {kEffectBlindWipe, 16, BlindWipeTick},
    {kEffectWinkWipe, 16, WinkWipeTick},
    {kEffectStaircaseWipe, 20, StaircaseWipeTick},  // rows; each takes 8 ticks
    {kEffectScroll, 16, ScrollTick},
    {kEffectStandard, 2, StandardTick},
};

}  // namespace

const EffectEntry* FindEffect(EffectId effect) {
    for (const EffectEntry& e : kEffectTable)
        if (e.id == effect) return &e;
    return nullptr;
}

WORD EffectStepCount(EffectId effect) {
    const EffectEntry* e = FindEffect(effect);
    return e ? e->steps : 0;
}

void StepEffect(EffectId effect, const StepTargets& targets, ChangeCounters& counters) {
    if (const EffectEntry* e = FindEffect(effect)) e->tick(e->steps, targets, counters);
}
