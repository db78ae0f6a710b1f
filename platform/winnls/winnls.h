// WINNLS: the switch of the Japanese input method.
#pragma once

#include "platform/types.h"

// Enables or disables the input method for the window (all windows when 0);
// gives whether it was enabled before.
BOOL WINNLSEnableIME(HWND hwnd, BOOL enable);
