// The system menu as programs reach it: a handle of its own for each window,
// commands greyed and enabled by command or by position, and the menu put
// back as it was made. Greying the close command also leaves Alt+F4 and a
// double click on the system box without effect, and greys the box's bar.
#include "platform/user/system_menu.h"

#include "platform/user/window_manager.h"

namespace layer::user {

namespace {

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED;

// A window's system menu has a handle of its own: the window's handle with
// the top bit set, as window handles never reach it.
constexpr HMENU kSystemMenuBit = 0x8000;

Window* WindowOfMenu(HMENU menu) {
    if (!(menu & kSystemMenuBit)) return nullptr;
    Window* w = WindowManager::current().find(static_cast<HWND>(menu & ~kSystemMenuBit));
    return w && (w->style & WS_SYSMENU) ? w : nullptr;
}

std::vector<MenuItem> DefaultMenu(const Window& w) {
    std::vector<MenuItem> items;
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        items.push_back({SC_MOVE, "移動(&M)"});
        items.push_back({0, ""});
    }
    items.push_back({SC_CLOSE, "閉じる(&C)\tAlt+F4"});
    return items;
}

MenuItem* Find(Window& w, UINT item, UINT flags) {
    std::vector<MenuItem>& items = SystemMenuOf(w);
    if (flags & MF_BYPOSITION) return item < items.size() ? &items[item] : nullptr;
    for (MenuItem& i : items)
        if (i.id != 0 && i.id == item) return &i;
    return nullptr;
}

// The system box shows whether the window can be closed.
void SetState(Window& w, MenuItem& item, UINT state) {
    if (item.state == state) return;
    item.state = state;
    if (item.id == SC_CLOSE) WindowManager::current().paintNonClient(w);
}

}  // namespace

std::vector<MenuItem>& SystemMenuOf(Window& w) {
    if (w.systemMenu.empty()) w.systemMenu = DefaultMenu(w);
    return w.systemMenu;
}

bool SystemCommandEnabled(Window& w, UINT command) {
    if (!(w.style & WS_SYSMENU)) return true;  // nothing to grey it in
    MenuItem* item = Find(w, command, MF_BYCOMMAND);
    return item && !(item->state & kStateBits);
}

}  // namespace layer::user

using layer::user::MenuItem;
using layer::user::Window;

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = layer::user::WindowManager::current().find(hwnd);
    if (!w || !(w->style & WS_SYSMENU)) return 0;
    if (revert) {
        // Put back as made: every command enabled again.
        for (MenuItem& item : layer::user::SystemMenuOf(*w)) layer::user::SetState(*w, item, MF_ENABLED);
        return 0;
    }
    return static_cast<HMENU>(hwnd | layer::user::kSystemMenuBit);
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Window* w = layer::user::WindowOfMenu(menu);
    MenuItem* found = w ? layer::user::Find(*w, item, flags) : nullptr;
    if (!found) return -1;
    BOOL previous = static_cast<BOOL>(found->state);
    layer::user::SetState(*w, *found, flags & layer::user::kStateBits);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Window* w = layer::user::WindowOfMenu(menu);
    MenuItem* found = w ? layer::user::Find(*w, item, flags) : nullptr;
    if (!found) return static_cast<UINT>(-1);
    return found->state | (found->id == 0 ? MF_SEPARATOR : 0);
}
