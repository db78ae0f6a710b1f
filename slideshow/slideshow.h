// The slide show: the saver window's procedure and the picture composition.
#pragma once

#include "platform/win16.h"

LRESULT SCREENSAVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
