// Whether a window manager runs, asked of a real X server: the window the
// root names must name itself again. A window manager that has gone leaves
// its window named on the root, and asking that window is an X error, which
// must neither end the program nor leave the error handler changed.
#include "platform/host/sdl_window_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/desktop/desktop.h"

// After the tests' headers: Xlib's macros (None) are names of GoogleTest's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Names the window on the window as the supporting window manager's.
void NameCheckWindow(Display* d, Window on, Window named) {
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(d, on, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&named), 1);
}

TEST(SdlWindowManager, TheWindowTheRootNamesMustNameItself) {
    struct Case {
        const char* what;
        std::function<void(desktop_test::XServer&, Display*)> setUp;
        bool runs;
    };
    const Case cases[] = {
        {"a bare server", [](desktop_test::XServer&, Display*) {}, false},
        {"openbox", [](desktop_test::XServer& x, Display*) { ASSERT_TRUE(x.startWindowManager()) << x.log(); }, true},
        {"a window that names itself",
         [](desktop_test::XServer&, Display* d) {
             Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
             NameCheckWindow(d, w, w);
             NameCheckWindow(d, DefaultRootWindow(d), w);
         },
         true},
        {"a window that names another",
         [](desktop_test::XServer&, Display* d) {
             Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
             NameCheckWindow(d, w, DefaultRootWindow(d));
             NameCheckWindow(d, DefaultRootWindow(d), w);
         },
         false},
        {"a window that names none",
         [](desktop_test::XServer&, Display* d) {
             Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
             NameCheckWindow(d, DefaultRootWindow(d), w);
         },
         false},
        {"a window manager gone",
         [](desktop_test::XServer&, Display* d) {
             Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
             NameCheckWindow(d, w, w);
             NameCheckWindow(d, DefaultRootWindow(d), w);
             XDestroyWindow(d, w);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        petal_test::ScratchDir dir;
        desktop_test::XServer x{dir};
        ASSERT_TRUE(x.ok()) << "Xvfb did not start:\n" << x.log();
        Display* d = XOpenDisplay(x.name().c_str());
        ASSERT_NE(d, nullptr);
        c.setUp(x, d);
        XSync(d, False);
        // Xlib's own handler, which ends the process on any error.
        int (*theTests)(Display*, XErrorEvent*) = XSetErrorHandler(nullptr);
        int (*xlibs)(Display*, XErrorEvent*) = XSetErrorHandler(nullptr);
        EXPECT_EQ(layer::WindowManagerRuns(d), c.runs);
        EXPECT_EQ(XSetErrorHandler(theTests), xlibs);
        XCloseDisplay(d);
    }
}

}  // namespace
