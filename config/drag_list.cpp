// Dragging a row of the picture list to another place: the subclass of its
// list box, and the move routine the move-to dialog shares. A drag starts
// with the first mouse movement after a press in the list, shows the drag
// cursor as the list box class's cursor, and drops on the row the list box
// has selected when the button comes up.
#include "config/config.h"
#include "config/picture_list.h"
#include "resources/resource_ids.h"
#include "shell/shell.h"

namespace {

// Module state, named as all of the program's is (settings.h): kept between
// messages, and between openings of the picture list.
struct DragListState {
    WORD buttonPressed;
    WORD dragging;
    int16_t source;            // the row being dragged; -1 for none
    HCURSOR savedClassCursor;  // the class cursor the drag cursor replaced
    HCURSOR dragCursor;        // cursor 238 while loaded
    HWND list;                 // the list box whose class cursor was replaced
};
DragListState DragList{0, 0, -1, 0, 0, 0};

int16_t Selection(HWND list) { return static_cast<int16_t>(SendMessage(list, LB_GETCURSEL, 0, 0)); }

PictureEntry* EntryOfRow(HWND list, int row) {
    return reinterpret_cast<PictureEntry*>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

void StartDrag(HWND list) {
    if (!DragList.dragCursor) {
        DragList.dragCursor = LoadCursor(Shell.instance, MAKEINTRESOURCE(kCursorDrag));
        if (DragList.dragCursor) {
            DragList.savedClassCursor = SetClassWord(list, GCW_HCURSOR, DragList.dragCursor);
            DragList.list = list;
            SetCursor(DragList.dragCursor);
        }
        DragList.source = Selection(list);
    }
    DragList.dragging = 1;
}

void RestoreCursor() {
    if (!DragList.dragCursor) return;
    if (IsWindow(DragList.list)) SetClassWord(DragList.list, GCW_HCURSOR, DragList.savedClassCursor);
    SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
    DestroyCursor(DragList.dragCursor);
    DragList.dragCursor = 0;
    DragList.list = 0;
}

void Drop(HWND list) {
    RestoreCursor();
    int16_t target = Selection(list);
    if (target >= 0 && target != DragList.source) {
        MovePictureEntry(list, DragList.source, target);
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
    }
    DragList.dragging = 0;
}

}  // namespace

LRESULT VTDRAGLISTSUBPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            // Only Up, Down and Space move in the picture list.
            if (wParam != VK_UP && wParam != VK_DOWN && wParam != VK_SPACE) return 0;
            break;
        case WM_CHAR: return 0;
        case WM_LBUTTONDOWN:
            DragList.buttonPressed = 1;
            DragList.source = Selection(list);
            if (DragList.source < 0) DragList.source = ItemUnderCursor(list);
            break;
        case WM_MOUSEMOVE:
            if (!DragList.dragging && DragList.buttonPressed && DragList.source >= 0) StartDrag(list);
            break;
        case WM_LBUTTONUP:
            DragList.buttonPressed = 0;
            if (DragList.dragging) Drop(list);
            break;
        default: break;
    }
    return CallWindowProc(ProcAs<WNDPROC>(PictureListDialog.listProc), list, message, wParam, lParam);
}

void EndPictureDrag() {
    RestoreCursor();
    DragList.buttonPressed = 0;
    DragList.dragging = 0;
    DragList.source = -1;
}

int16_t ItemUnderCursor(HWND list) {
    POINT p;
    GetCursorPos(&p);
    if (WindowFromPoint(p) != list) return -1;
    WORD rowHeight = HIWORD(GetDialogBaseUnits());
    ScreenToClient(list, &p);
    LONG top = static_cast<LONG>(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    LONG row = top + static_cast<WORD>(p.y) / rowHeight;
    LONG last = static_cast<LONG>(SendMessage(list, LB_GETCOUNT, 0, 0)) - 1;
    return row > last ? int16_t{-1} : static_cast<int16_t>(row);
}

// Only the contents of the entries move; every row keeps its entry.
void MovePictureEntry(HWND list, int16_t from, int16_t to) {
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    if (from < 0 || to < 0 || from >= count || to >= count) return;
    PictureEntry moved = *EntryOfRow(list, from);
    for (int i = from; i < to; ++i) *EntryOfRow(list, i) = *EntryOfRow(list, i + 1);
    for (int i = from; i > to; --i) *EntryOfRow(list, i) = *EntryOfRow(list, i - 1);
    *EntryOfRow(list, to) = moved;
    InvalidateRect(list, nullptr, TRUE);
}
