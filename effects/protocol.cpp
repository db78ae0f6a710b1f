// The step protocol shared by the effects: the table of effects with their
// step counts and ticks, the transition colour, and each monitor's part of a
// change: its screen, its change rectangle, and the drawing moved onto it.
#include <algorithm>

#include "effects/step.h"

DWORD TransitionColour;

RECT MonitorScreen(const MonitorChange& monitor) {
    return RECT{0, 0, static_cast<int16_t>(monitor.area.right - monitor.area.left),
                static_cast<int16_t>(monitor.area.bottom - monitor.area.top)};
}

void BeginChange(MonitorChange* monitors, WORD count) {
    for (WORD m = 0; m < count; ++m) monitors[m].changeRectangle = MonitorScreen(monitors[m]);
}

namespace {

constexpr WORD kStaircaseColumns = 8;

// A rectangle of the monitor's coordinates cut to the monitor, as the
// screen's edges cut it; how far its corner moved, for a copy's source.
struct Cut {
    int x;
    int y;
    int width;
    int height;
    int shiftX;
    int shiftY;
    bool empty() const { return width <= 0 || height <= 0; }
};

Cut CutToMonitor(const MonitorChange& monitor, int x, int y, int width, int height) {
    const RECT screen = MonitorScreen(monitor);
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, static_cast<int>(screen.right));
    const int bottom = std::min(y + height, static_cast<int>(screen.bottom));
    return {left, top, right - left, bottom - top, left - x, top - y};
}

void BlindWipeTick(WORD n, const StepTargets& t, MonitorChange& m, ChangeCounters& c) {
    if (c.step == 0) BuildBlindStrips(m);
    DrawBlindWipeStep(m, n, c.step, &c.phase, t.screen, t.next, &c.changeState);
    ++c.step;
}

void WinkWipeTick(WORD n, const StepTargets& t, MonitorChange& m, ChangeCounters& c) {
    DrawWinkWipeStep(m, n, c.step, &c.phase, t.screen, t.next, &c.changeState);
    ++c.step;
}

// Each row takes one tick per column.
void StaircaseWipeTick(WORD n, const StepTargets& t, MonitorChange& m, ChangeCounters& c) {
    DrawStaircaseWipeStep(m, n, c.step, kStaircaseColumns, c.subStep, t.screen, t.next, &c.phase, &c.changeState);
    if (++c.subStep == kStaircaseColumns) {
        c.subStep = 0;
        ++c.step;
    }
}

void ScrollTick(WORD n, const StepTargets& t, MonitorChange& m, ChangeCounters& c) {
    DrawScrollStep(m, n, c.step, t.screen, t.current, t.next, &c.phase, &c.changeState);
    ++c.step;
}

void StandardTick(WORD, const StepTargets& t, MonitorChange& m, ChangeCounters& c) {
    DrawStandardStep(m, t.screen, t.next, c.step, &c.phase, &c.changeState);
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

namespace effects {

void Fill(const MonitorChange& monitor, HDC screen, int x, int y, int width, int height) {
    const Cut c = CutToMonitor(monitor, x, y, width, height);
    if (c.empty()) return;
    PatBlt(screen, monitor.area.left + c.x, monitor.area.top + c.y, c.width, c.height, TransitionColour);
}

void Copy(const MonitorChange& monitor, HDC screen, int x, int y, int width, int height, HDC source, int sourceX,
          int sourceY) {
    const Cut c = CutToMonitor(monitor, x, y, width, height);
    if (c.empty()) return;
    BitBlt(screen, monitor.area.left + c.x, monitor.area.top + c.y, c.width, c.height, source,
           monitor.area.left + sourceX + c.shiftX, monitor.area.top + sourceY + c.shiftY, SRCCOPY);
}

}  // namespace effects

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
    const EffectEntry* e = FindEffect(effect);
    if (!e) return;
    // What a step does to the counters does not hang on the monitor's size:
    // every monitor takes the step from the same counters, and leaves them the same.
    const ChangeCounters before = counters;
    for (WORD m = 0; m < targets.monitorCount; ++m) {
        counters = before;
        e->tick(e->steps, targets, targets.monitors[m], counters);
    }
}
