/*
 * Holds the single live WindowManager in g_current, which the constructor sets and the destructor
 * clears, so that free functions such as FindWindow can reach the window system without being
 * handed it.
 */
#include "platform/user/window_manager.h"

#include <cassert>

#include "platform/gdi/gdi_internal.h"
#include "platform/user/dialog_internal.h"

namespace layer::user {

namespace {

WindowManager* g_current = nullptr;

}  // namespace

Window* FindWindow(HWND hwnd) { return WindowManager::current().find(hwnd); }

WindowManager& WindowManager::current() {
    assert(g_current != nullptr);
    return *g_current;
}

WindowManager::WindowManager(Host& host)
    : host_(host),
      parts_{host, tree_, queue_, focus_, cursor_, compositor_},
      tree_(parts_),
      queue_(parts_),
      focus_(parts_),
      cursor_(parts_),
      compositor_(parts_, host.screenWidth(), host.screenHeight()) {
    assert(g_current == nullptr);
    g_current = this;
    gdi::SetScreenSize(host.screenWidth(), host.screenHeight());
    tree_.createDesktop(host.screenWidth(), host.screenHeight());
    RegisterSystemClasses();
    // The desktop has a handle only once createDesktop has run, so this call has to follow it.
    cursor_.setWindowUnder(tree_.desktop());
}

WindowManager::~WindowManager() {
    // What the program left behind stays counted: the counters tell of leaks.
    g_current = nullptr;
}

}  // namespace layer::user
