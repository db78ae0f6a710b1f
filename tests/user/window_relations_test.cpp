// GetWindow: the top-level windows as the desktop's children top first, a
// window's children with the one on top first, its owner, and nothing past
// either end or for a window that is not there.
#include <vector>

#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

// The windows from GetWindow(first, GW_HWNDNEXT) on, and back by GW_HWNDPREV from the last.
std::vector<HWND> Onwards(HWND first) {
    std::vector<HWND> out;
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}
std::vector<HWND> Backwards(HWND last) {
    std::vector<HWND> out;
    for (HWND h = last; h; h = GetWindow(h, GW_HWNDPREV)) out.insert(out.begin(), h);
    return out;
}

TEST_F(UserTest, GetWindowWalksTopLevelWindowsInZOrderAndChildrenTopFirst) {
    Start();
    HWND back = MakeParent(0, 0, 100, 100);
    HWND front = MakeParent(50, 50, 100, 100);
    HWND owned = Keep(CreateWindow(kParentClass, "", WS_POPUP | WS_VISIBLE, 10, 10, 20, 20, back, 0, 0, nullptr));
    HWND topmost = Keep(CreateWindowEx(WS_EX_TOPMOST, kParentClass, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr));
    // Each window made goes above those before it; the topmost one is above all.
    const std::vector<HWND> order{topmost, owned, front, back};
    HWND first = GetWindow(GetDesktopWindow(), GW_CHILD);
    EXPECT_EQ(first, topmost);
    EXPECT_EQ(Onwards(first), order);
    EXPECT_EQ(Backwards(GetWindow(back, GW_HWNDLAST)), order);
    EXPECT_EQ(GetWindow(owned, GW_HWNDFIRST), topmost);
    EXPECT_EQ(GetWindow(topmost, GW_HWNDPREV), 0);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), back);
    EXPECT_EQ(GetWindow(back, GW_OWNER), 0);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_HWNDNEXT), 0);

    HWND a = MakeChild(back, "button", "a", BS_PUSHBUTTON, 1, 0, 0, 10, 10);
    HWND b = MakeChild(back, "button", "b", BS_PUSHBUTTON, 2, 20, 0, 10, 10);
    HWND inner = MakeChild(a, "static", "", SS_LEFT, 3, 0, 0, 5, 5);
    // Children stand in the order they were made, the first on top, as a
    // dialog's controls in the order of its template.
    EXPECT_EQ(GetWindow(back, GW_CHILD), a);
    EXPECT_EQ(Onwards(a), (std::vector<HWND>{a, b}));
    EXPECT_EQ(Backwards(b), (std::vector<HWND>{a, b}));
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
    EXPECT_EQ(GetWindow(a, GW_CHILD), inner);
    EXPECT_EQ(GetWindow(inner, GW_CHILD), 0);
    EXPECT_EQ(GetWindow(inner, GW_HWNDNEXT), 0);
    EXPECT_EQ(GetWindow(a, GW_OWNER), 0);  // a child has a parent, not an owner

    DestroyWindow(front);
    EXPECT_EQ(Onwards(first), (std::vector<HWND>{topmost, owned, back}));
    EXPECT_EQ(GetWindow(front, GW_HWNDNEXT), 0);
    EXPECT_EQ(GetWindow(front, GW_CHILD), 0);
    EXPECT_EQ(GetWindow(back, 6), 0);  // no such relation
}

}  // namespace
}  // namespace user_test
