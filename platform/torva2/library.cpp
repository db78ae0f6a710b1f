#include "platform/torva2/library.h"

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace layer::torva2 {

namespace {

constexpr const char* kSliderClass = "ORLESLIDER";

// Until the slider is built it stands as an empty frame.
LRESULT SliderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FrameRect(hdc, &r, GetStockObject(BLACK_BRUSH));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

Library::Library() {
    WNDCLASS wc{};
    wc.lpfnWndProc = SliderProc;
    wc.lpszClassName = kSliderClass;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    RegisterClass(&wc);
}

Library::~Library() { UnregisterClass(kSliderClass, 0); }

}  // namespace layer::torva2
