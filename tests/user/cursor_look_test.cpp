// What the host is told the cursor looks like: the system's arrow, I-beam
// and hourglass by kind, a cursor of the program as its picture (black,
// white and clear, with its hot spot), whatever chose it.
#include "tests/user/user_fixture.h"

namespace user_test {
namespace {

using Kind = layer::CursorLook::Kind;

// A cursor of the program: a black corner at the top left, a white dot at
// 5, 2, clear elsewhere; its hot spot at 3, 4.
struct TestCursor {
    std::string rows[32];
    const char* pointers[32];
    TestCursor() {
        for (int y = 0; y < 32; ++y) {
            rows[y] = std::string(32, '.');
            if (y < 2) rows[y].replace(0, 2, "##");
            if (y == 2) rows[y][5] = 'o';
            pointers[y] = rows[y].c_str();
        }
    }
};

const TestCursor& Picture() {
    static const TestCursor c;
    return c;
}

class CursorLookTest : public UserTest {
protected:
    HINSTANCE LoadModule() {
        static const layer::CursorResource kCursors[] = {{77, 3, 4, Picture().pointers}};
        static const layer::ModuleResources kModule{"LOOKS", "", {}, {}, kCursors};
        return wm().loadModule(kModule);
    }
};

TEST_F(CursorLookTest, SetCursorShowsTheSystemsCursorsByKindAndTheProgramsAsTheirPictures) {
    Start();
    HINSTANCE module = LoadModule();
    HCURSOR mine = LoadCursor(module, MAKEINTRESOURCE(77));
    ASSERT_NE(mine, 0);
    struct Case {
        const char* name;
        HCURSOR cursor;
        Kind kind;
    };
    const Case cases[] = {
        {"arrow", LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)), Kind::Arrow},
        {"I-beam", LoadCursor(0, MAKEINTRESOURCE(IDC_IBEAM)), Kind::IBeam},
        {"hourglass", LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)), Kind::Wait},
        {"the program's", mine, Kind::Picture},
        {"a handle of no cursor", 12345, Kind::Arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCursor(c.cursor);
        EXPECT_EQ(host().cursorLook().kind, c.kind);
    }
    SetCursor(mine);
    const layer::CursorLook& look = host().cursorLook();
    EXPECT_EQ(look.id, 77);
    EXPECT_EQ(look.hotX, 3);
    EXPECT_EQ(look.hotY, 4);
    ASSERT_EQ(look.width, 32);
    ASSERT_EQ(look.height, 32);
    ASSERT_EQ(look.pixels.size(), 32u * 32u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            char c = Picture().rows[y][x];
            uint32_t expected = c == '#' ? 0xFF000000 : c == 'o' ? 0xFFFFFFFF : 0;
            ASSERT_EQ(look.pixels[y * 32 + x], expected) << x << ", " << y;
        }
    // Hidden, the look stays for when it shows again; destroyed, the handle is no cursor.
    SetCursor(0);
    EXPECT_EQ(host().cursorLook().kind, Kind::Picture);
    EXPECT_FALSE(host().cursorVisible());
    EXPECT_TRUE(DestroyCursor(mine));
    SetCursor(mine);
    EXPECT_EQ(host().cursorLook().kind, Kind::Arrow);
    EXPECT_TRUE(host().cursorVisible());
}

TEST_F(CursorLookTest, TheCursorOverAWindowIsItsClassCursor) {
    // From the button under the cursor at the start to the edit, the list
    // box given the program's cursor, and the button again.
    Start("100 move 30 20\n200 move 150 20\n300 move 320 240\n");
    HINSTANCE module = LoadModule();
    // A parent with an arrow of its own, as a dialog has: it is asked first.
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "ArrowParent";
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    RegisterClass(&wc);
    HWND parent = CreateWindow("ArrowParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
    MakeChild(parent, "edit", "", WS_BORDER, 1, 10, 10, 100, 24);
    HWND list = MakeChild(parent, "listbox", "", 0, 2, 140, 10, 100, 40);
    MakeChild(parent, "button", "OK", BS_PUSHBUTTON, 3, 300, 220, 60, 40);
    SetClassWord(list, GCW_HCURSOR, LoadCursor(module, MAKEINTRESOURCE(77)));
    std::vector<Kind> seen;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        DispatchMessage(&msg);
        if (msg.message == WM_MOUSEMOVE && (seen.empty() || seen.back() != host().cursorLook().kind))
            seen.push_back(host().cursorLook().kind);
    }
    EXPECT_EQ(seen, (std::vector<Kind>{Kind::Arrow, Kind::IBeam, Kind::Picture, Kind::Arrow}));
    SetClassWord(list, GCW_HCURSOR, LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
    DestroyWindow(parent);
}

}  // namespace
}  // namespace user_test
