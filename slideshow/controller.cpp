// The slide-show controller: the saver window's procedure.
#include "shell/shell.h"
#include "slideshow/slideshow.h"

// Until the slide show is built, the saver window is the black base window.
LRESULT SCREENSAVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SaverBaseProc(hwnd, message, wParam, lParam);
}
