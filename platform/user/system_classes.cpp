// The system's window classes, registered when the window manager starts.
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/system_menu.h"

namespace layer::user {

void RegisterDialogClass();

namespace {

void Register(const char* name, WNDPROC proc, bool textCursor) {
    // Zeroed, so there is no background brush and the controls' own procedures have to paint their
    // backgrounds.
    WNDCLASS wc{};
    // Without this style the second press of a double click would arrive as a plain button-down.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(textCursor ? IDC_IBEAM : IDC_ARROW));
    RegisterClass(&wc);
}

}  // namespace

void RegisterSystemClasses() {
    RegisterDialogClass();
    Register("button", ButtonProc, false);
    Register("static", StaticProc, false);
    Register("combobox", ComboBoxProc, false);
    Register("listbox", ListBoxProc, false);
    // The same procedure under a second class name, so a change to ListBoxProc reaches both kinds
    // of list.
    Register(kComboListClass, ListBoxProc, false);
    Register("scrollbar", ScrollBarProc, false);
    Register("edit", EditProc, true);
    // No CS_DBLCLKS and no brush: MenuPopupProc fills its own background.
    WNDCLASS menu{};
    menu.lpfnWndProc = MenuPopupProc;
    menu.lpszClassName = kMenuClass;
    menu.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    RegisterClass(&menu);
    WNDCLASS viewer{};
    viewer.lpfnWndProc = HelpViewerProc;
    viewer.lpszClassName = kHelpViewerClass;
    viewer.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    // This class does have a brush, with which default processing erases the background to white.
    viewer.hbrBackground = GetStockObject(WHITE_BRUSH);
    RegisterClass(&viewer);
}

}  // namespace layer::user
