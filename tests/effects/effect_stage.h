// Shared by the effect tests: a screen-sized popup window on the headless
// host with its DC, two picture copies whose every pixel tells its row and
// column, and a change run tick by tick the way the controller runs one.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "platform/accounting.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/surface.h"
#include "tests/support/headless_layer.h"

namespace effects_test {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kCurrentSalt = 0x400000;
constexpr uint32_t kNextSalt = 0x800000;

// Row and column in the pixel, marked by the salt; neither black nor white
// for pictures below 1024 rows.
inline uint32_t PicturePixel(int x, int y, uint32_t salt) {
    return ((static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x)) ^ salt;
}

// A memory DC holding a client-sized bitmap, as the composition makes one.
class PictureCopy {
public:
    PictureCopy(HDC screen, int width, int height, uint32_t salt) {
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        original_ = SelectObject(dc_, bitmap_);
        layer::Surface& s = *layer::gdi::BitmapSurface(bitmap_);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) s.row(y)[x] = PicturePixel(x, y, salt);
    }
    ~PictureCopy() {
        SelectObject(dc_, original_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    PictureCopy(const PictureCopy&) = delete;
    PictureCopy& operator=(const PictureCopy&) = delete;

    HDC dc() const { return dc_; }

private:
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ original_ = 0;
};

// The saver's window, of the screen's size, showing the current picture, and
// its monitors (in client coordinates; by default one, the whole window); at
// its end, no GDI object, window or timer more than it made.
class Stage {
public:
    Stage(int width, int height, const std::vector<layer::Rect>& monitors = {})
        : width_(width), height_(height), layer_(width, height, layer::Script{}, 0) {
        for (const layer::Rect& r : monitors.empty() ? std::vector<layer::Rect>{{0, 0, width, height}} : monitors) {
            MonitorChange m{};
            m.area = RECT{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                          static_cast<int16_t>(r.bottom)};
            monitors_.push_back(m);
        }
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = kClass;
        RegisterClass(&wc);
        hwnd_ = CreateWindow(kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
        screen_ = GetDC(hwnd_);
        current_.emplace(screen_, width, height, kCurrentSalt);
        next_.emplace(screen_, width, height, kNextSalt);
        showCurrent();
        objects_.count();
    }
    ~Stage() {
        // What the changes made on the stage they put away again.
        for (layer::Resource kind : {layer::Resource::GdiObject, layer::Resource::Window, layer::Resource::Timer})
            objects_.expectBack(kind, std::string(layer::Accounting::name(kind)) + " left behind");
        current_.reset();
        next_.reset();
        ReleaseDC(hwnd_, screen_);
        DestroyWindow(hwnd_);
        UnregisterClass(kClass, 0);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    HWND hwnd() const { return hwnd_; }
    HDC screen() const { return screen_; }
    HDC current() const { return current_->dc(); }
    HDC next() const { return next_->dc(); }
    MonitorChange* monitors() { return monitors_.data(); }
    WORD monitorCount() const { return static_cast<WORD>(monitors_.size()); }
    MonitorChange& monitor(size_t i) { return monitors_.at(i); }
    const layer::Surface& pixels() { return *layer_.wm().find(hwnd_)->surface; }
    void showCurrent() { BitBlt(screen_, 0, 0, width_, height_, current(), 0, 0, SRCCOPY); }

private:
    static constexpr const char* kClass = "EffectTestWindow";
    int width_;
    int height_;
    petal_test::HeadlessLayer<> layer_;
    HWND hwnd_ = 0;
    HDC screen_ = 0;
    std::optional<PictureCopy> current_;
    std::optional<PictureCopy> next_;
    std::vector<MonitorChange> monitors_;
    petal_test::LiveObjects objects_;
};

// One change, tick by tick, through the table of effects that the controller
// runs its changes by. The source is none until the midpoint's composition
// (or the given cover source, to show that the cover phase does not read it).
struct ChangeOptions {
    HDC coverSource = 0;                    // what the cover phase is handed as the next picture copy
    WORD changeState = kChangeBeforeFirst;  // 53 for every change after the first
    bool currentCopy = true;                // false: the first picture failed to load
};

class Change {
public:
    Change(Stage& stage, EffectId effect, ChangeOptions options = {})
        : stage_(stage), effect_(effect), options_(options) {
        counters_.changeState = options.changeState;
        BeginChange(stage.monitors(), stage.monitorCount());
    }

    bool done() const { return counters_.step >= EffectStepCount(effect_); }
    int tick() const { return tick_; }
    WORD k() const { return counters_.step; }
    WORD j() const { return counters_.subStep; }
    WORD phase() const { return counters_.phase; }
    // The tick whose step asked for the composition.
    std::optional<int> midpointTick() const { return midpoint_; }

    void step() {
        HDC source = composed_ ? stage_.next() : options_.coverSource;
        HDC current = options_.currentCopy ? stage_.current() : 0;
        StepEffect(effect_, {stage_.screen(), current, source, stage_.monitors(), stage_.monitorCount()}, counters_);
        if (counters_.changeState == kChangeComposeNow) {
            EXPECT_FALSE(midpoint_.has_value()) << "a second composition at tick " << tick_;
            midpoint_ = tick_;
            composed_ = true;
            counters_.changeState = kChangeComposed;
        }
        ++tick_;
    }

private:
    Stage& stage_;
    EffectId effect_;
    ChangeOptions options_;
    ChangeCounters counters_;
    bool composed_ = false;
    int tick_ = 0;
    std::optional<int> midpoint_;
};

// What a tick is expected to draw: an area of the screen in the transition
// colour or from a picture copy, whose column is the screen's plus shiftX.
enum class From { Colour, Current, Next };
struct Draw {
    layer::Rect area;
    From from;
    int shiftX = 0;
};

inline layer::Rect Rows(int top, int bottom, int width) { return {0, top, width, bottom}; }

// Not black, white or a pixel of either picture copy.
constexpr uint32_t kUndrawn = 0x123456;

// What the tick drew must be exactly the given draws applied, in order,
// clipped to the screen, over a screen that was all kUndrawn.
inline void ExpectDraws(const layer::Surface& after, const std::vector<Draw>& draws, uint32_t colour,
                        const std::string& where) {
    layer::Surface expected(after.width(), after.height(), kUndrawn);
    for (const Draw& d : draws) {
        const layer::Rect r = d.area.intersect(expected.bounds());
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const int sx = x + d.shiftX;
                expected.row(y)[x] = d.from == From::Colour ? colour
                                     : d.from == From::Next ? PicturePixel(sx, y, kNextSalt)
                                                            : PicturePixel(sx, y, kCurrentSalt);
            }
        }
    }
    const size_t rowBytes = static_cast<size_t>(after.width()) * sizeof(uint32_t);
    for (int y = 0; y < after.height(); ++y) {
        if (std::memcmp(after.row(y), expected.row(y), rowBytes) == 0) continue;
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) != expected.pixel(x, y)) {
                ADD_FAILURE() << where << ": pixel " << x << "," << y << " is " << std::hex << after.pixel(x, y)
                              << ", expected " << expected.pixel(x, y);
                return;
            }
        }
    }
}

// Runs a whole change, checking what every tick draws against model(tick, k, j).
// The screen is cleared to kUndrawn before each tick, so that colour drawn
// over colour shows as well.
template <typename Model>
void RunAgainstModel(Stage& stage, EffectId effect, uint32_t colour, Model model, ChangeOptions options = {}) {
    Change change(stage, effect, options);
    while (!change.done()) {
        const int tick = change.tick();
        const WORD k = change.k(), j = change.j();
        HBRUSH undrawn = CreateSolidBrush(layer::gdi::ToColorRef(kUndrawn));
        RECT all{0, 0, static_cast<int16_t>(stage.width()), static_cast<int16_t>(stage.height())};
        FillRect(stage.screen(), &all, undrawn);
        DeleteObject(undrawn);
        change.step();
        ExpectDraws(
            stage.pixels(), model(tick, k, j), colour,
            std::to_string(stage.width()) + "x" + std::to_string(stage.height()) + " tick " + std::to_string(tick));
        if (testing::Test::HasFailure()) return;
    }
}

// A fingerprint of the whole screen, to compare runs tick by tick.
inline uint64_t Fingerprint(const layer::Surface& s) {
    uint64_t h = 14695981039346656037ull;
    const size_t count = static_cast<size_t>(s.width()) * static_cast<size_t>(s.height());
    for (size_t i = 0; i < count; ++i) h = (h ^ s.data()[i]) * 1099511628211ull;
    return h;
}

// Lends the steps a transition colour, black or white, as the controller
// does, for a test, and puts the colour back after it.
class LentColour {
public:
    explicit LentColour(bool black) : saved_(TransitionColour) { TransitionColour = black ? BLACKNESS : WHITENESS; }
    ~LentColour() { TransitionColour = saved_; }
    LentColour(const LentColour&) = delete;
    LentColour& operator=(const LentColour&) = delete;

private:
    DWORD saved_;
};

}  // namespace effects_test
