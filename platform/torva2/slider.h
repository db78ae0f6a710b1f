// The slider control, class "ORLESLIDER": a horizontal track with a thumb.
// Its range and position are USER's SB_CTL scroll values of the control, so
// GetScrollPos reads it. The slider moves itself and then tells its parent:
// WM_HSCROLL with an SB_ code, lParam the new position (low word) and the
// control (high word).
//   - a click on the track pages toward the click (a quarter of the range,
//     at least 1): SB_PAGELEFT / SB_PAGERIGHT;
//   - dragging the thumb: SB_THUMBTRACK at each new position, SB_THUMBPOSITION
//     when the button is let go;
//   - keys, with the focus: Left/Up and Right/Down SB_LINELEFT/RIGHT, PageUp
//     and PageDown SB_PAGELEFT/RIGHT, Home SB_LEFT, End SB_RIGHT.
// A position outside the range is kept until the thumb moves; the thumb is
// drawn at the nearest end, and a move starts from there. A disabled slider
// is drawn grey and takes no input.
#pragma once

#include "platform/types.h"

namespace layer::torva2 {

constexpr const char* kSliderClass = "ORLESLIDER";

void RegisterSliderClass();
void UnregisterSliderClass();
bool IsSlider(HWND hwnd);

}  // namespace layer::torva2
