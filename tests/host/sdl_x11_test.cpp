// X errors on a real X server: a request on a window another client has
// destroyed fails, and Xlib's handler would end the program. Errors about a
// window of ours that may go that way are answers; errors a trap catches
// are told to it alone; every other error still reaches the handler that
// was in place, also after a trap.
#include <gtest/gtest.h>

#include <vector>

#include "tests/desktop/desktop.h"

// After GoogleTest: Xlib's macros (None) are names of its.
#include "platform/host/sdl_x11.h"

namespace {

// The handler in place before: it records what reaches it.
std::vector<XID> g_reached;

int Record(Display*, XErrorEvent* error) {
    g_reached.push_back(error->resourceid);
    return 0;
}

TEST(SdlX11, ErrorsAboutAForgivenWindowEndNothingAndOthersReachTheHandlerBefore) {
    petal_test::ScratchDir dir;
    desktop_test::XServer x{dir};
    ASSERT_TRUE(x.ok()) << "Xvfb did not start:\n" << x.log();
    Display* d = XOpenDisplay(x.name().c_str());
    Display* other = XOpenDisplay(x.name().c_str());
    ASSERT_NE(d, nullptr);
    ASSERT_NE(other, nullptr);
    XSetErrorHandler(Record);
    const Window ours = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    const Window another = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XSync(d, False);
    layer::ForgiveErrorsAbout(ours);
    // Another client destroys both.
    XDestroyWindow(other, ours);
    XDestroyWindow(other, another);
    XSync(other, False);

    XMapWindow(d, ours);
    XRaiseWindow(d, ours);
    XSync(d, False);
    EXPECT_TRUE(g_reached.empty()) << "an error about the forgiven window went on";
    XMapWindow(d, another);
    XSync(d, False);
    EXPECT_EQ(g_reached, std::vector<XID>{another});

    {
        layer::XErrorTrap trap(d);
        EXPECT_FALSE(trap.failed());
        XMapWindow(d, another);
        EXPECT_TRUE(trap.failed());
    }
    EXPECT_EQ(g_reached.size(), 1u) << "the trap's error went on";
    // After the trap, as before it.
    XMapWindow(d, ours);
    XMapWindow(d, another);
    XSync(d, False);
    EXPECT_EQ(g_reached, (std::vector<XID>{another, another}));
    XCloseDisplay(other);
    XCloseDisplay(d);
}

}  // namespace
