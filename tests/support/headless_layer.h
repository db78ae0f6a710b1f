// The layer on the headless host, for tests that run windows in their own
// process: the host and the window manager over it, the one the platform's
// calls reach. LayerTest makes one for a test, and at the test's end expects
// back every live object the test made and gives the drive map back.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/accounting.h"
#include "platform/host/headless_host.h"
#include "platform/user/user.h"
#include "platform/user/window_manager.h"
#include "tests/support/drive_map.h"
#include "tests/support/live_objects.h"

namespace petal_test {

// Host is the headless host or a test's own kind of it.
template <typename Host = layer::HeadlessHost>
class HeadlessLayer {
public:
    template <typename... Arguments>
    explicit HeadlessLayer(Arguments&&... hostArguments)
        : host_(std::forward<Arguments>(hostArguments)...), wm_(host_) {}
    HeadlessLayer(const HeadlessLayer&) = delete;
    HeadlessLayer& operator=(const HeadlessLayer&) = delete;

    Host& host() { return host_; }
    const Host& host() const { return host_; }
    layer::user::WindowManager& wm() { return wm_; }

private:
    Host host_;
    layer::user::WindowManager wm_;
};

template <typename Host = layer::HeadlessHost>
class LayerTest : public ::testing::Test {
protected:
    // Makes the layer, in place of the one before; the live objects are
    // counted from here. The layer lasts as long as the test.
    template <typename... Arguments>
    void StartLayer(Arguments&&... hostArguments) {
        layer_.emplace(std::forward<Arguments>(hostArguments)...);
        objects_.count();
    }
    // Counts again: for fixtures whose setup makes objects that stay.
    void CountObjects() { objects_.count(); }

    // A window of the test's, destroyed at its end (the last kept first),
    // before the objects are counted.
    HWND Keep(HWND hwnd) {
        kept_.push_back(hwnd);
        return hwnd;
    }

    // A fixture that has its own TearDown calls this one last. A test may
    // call it half-way, to check and then start the layer afresh.
    void TearDown() override {
        if (!layer_) return;
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) DestroyWindow(*it);
        kept_.clear();
        for (layer::Resource kind : {layer::Resource::GdiObject, layer::Resource::GlobalBlock, layer::Resource::Window,
                                     layer::Resource::Timer, layer::Resource::ProcInstance})
            objects_.expectBack(kind, std::string(layer::Accounting::name(kind)) + " left behind");
    }

    bool started() const { return layer_.has_value(); }
    Host& host() { return layer_->host(); }
    const Host& host() const { return layer_->host(); }
    layer::user::WindowManager& wm() { return layer_->wm(); }

private:
    DriveMap drives_;
    std::optional<HeadlessLayer<Host>> layer_;
    std::vector<HWND> kept_;
    LiveObjects objects_;
};

}  // namespace petal_test
