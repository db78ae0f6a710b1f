// The configuration dialogs.
#pragma once

#include "platform/win16.h"

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
