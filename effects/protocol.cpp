// The step protocol shared by the effects: step counts, the transition colour
// and the change rectangle the controller lends to every step.
#include "effects/effects.h"

RECT ChangeRectangle;

DWORD TransitionColour() { return SaverSettings.blackTransition != 0 ? BLACKNESS : WHITENESS; }

WORD EffectStepCount(EffectId effect) {
    switch (effect) {
        case kEffectBlindWipe: return 16;
        case kEffectWinkWipe: return 16;
        case kEffectStaircaseWipe: return 20;  // rows; each takes 8 ticks
        case kEffectScroll: return 16;
        case kEffectStandard: return 2;
        default: return 0;  // no effect: the change ends at once
    }
}
