#include "platform/user/cursor.h"

#include <algorithm>

#include "platform/user/window_manager.h"

namespace layer::user {

Cursor::Cursor(Parts& parts) : parts_(parts) {
    int x = 0;
    int y = 0;
    parts_.host.initialCursor(&x, &y);
    pos_ = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

HCURSOR Cursor::setCursor(HCURSOR cursor) {
    HCURSOR old = cursor_;
    cursor_ = cursor;
    updateLook();
    updateVisibility();
    return old;
}

void Cursor::updateLook() {
    if (cursor_ == 0 || cursor_ == shownLook_) return;
    shownLook_ = cursor_;
    parts_.host.setCursorLook(lookOf(cursor_));
}

// The system's cursors by their number; a cursor of the program by its
// picture, black, white and clear; anything else is the arrow.
CursorLook Cursor::lookOf(HCURSOR cursor) const {
    CursorLook shape;
    if (cursor == IDC_IBEAM) shape.kind = CursorLook::Kind::IBeam;
    if (cursor == IDC_WAIT) shape.kind = CursorLook::Kind::Wait;
    auto it = loaded_.find(cursor);
    if (it == loaded_.end()) return shape;
    const CursorResource& r = *it->second.resource;
    shape.kind = CursorLook::Kind::Picture;
    shape.id = r.id;
    shape.hotX = r.hotX;
    shape.hotY = r.hotY;
    shape.width = kCursorSize;
    shape.height = kCursorSize;
    shape.pixels.reserve(kCursorSize * kCursorSize);
    for (int y = 0; y < kCursorSize; ++y) {
        const char* row = r.rows[y];
        for (int x = 0; x < kCursorSize; ++x) {
            char c = row ? row[x] : '.';
            if (c == '\0') row = nullptr;
            shape.pixels.push_back(c == '#' ? 0xFF000000 : c == 'o' ? 0xFFFFFFFF : 0);
        }
    }
    return shape;
}

int Cursor::showCursor(bool show) {
    showCount_ += show ? 1 : -1;
    updateVisibility();
    return showCount_;
}

void Cursor::updateVisibility() {
    bool shown = cursor_ != 0 && showCount_ >= 0;
    if (shown == shownOnHost_) return;
    shownOnHost_ = shown;
    parts_.host.setCursorVisible(shown);
}

// Cursor handles are the resource numbers themselves, with the system's own
// cursors in the high range; shapes are the host's business.
HCURSOR Cursor::loadCursor(HINSTANCE instance, WORD id) {
    if (instance == 0) return id;
    const ModuleResources* resources = parts_.tree.resources(instance);
    if (!resources) return 0;
    for (const CursorResource& c : resources->cursors) {
        if (c.id != id) continue;
        auto [it, added] = loaded_.try_emplace(id, Loaded{&c, 0});
        ++it->second.loads;
        return id;
    }
    return 0;
}

bool Cursor::destroyCursor(HCURSOR cursor) {
    auto it = loaded_.find(cursor);
    if (it == loaded_.end()) return false;
    if (--it->second.loads == 0) {
        loaded_.erase(it);
        // The handle names no picture any more.
        if (shownLook_ == cursor) shownLook_ = 0;
    }
    return true;
}

bool Cursor::moveTo(int x, int y) {
    Rect screen = parts_.compositor.bounds();
    x = std::clamp(x, 0, screen.width() - 1);
    y = std::clamp(y, 0, screen.height() - 1);
    if (x == pos_.x && y == pos_.y) return false;
    pos_ = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return true;
}

void Cursor::setPos(int x, int y) {
    if (!moveTo(x, y)) return;
    parts_.host.warpCursor(pos_.x, pos_.y);
    parts_.queue.mouseEvent(WM_MOUSEMOVE, pos_.x, pos_.y);
}

void Cursor::noteWindowUnder() {
    checkUnder_ = false;
    HWND under = parts_.tree.windowFromPoint(pos_.x, pos_.y);
    if (under == lastUnder_) return;
    lastUnder_ = under;
    // A window that appears under the cursor gets a mouse move, as if the
    // cursor had moved onto it.
    if (!parts_.focus.capture()) parts_.queue.mouseEvent(WM_MOUSEMOVE, pos_.x, pos_.y);
}

void Cursor::forget(HWND hwnd) {
    if (lastUnder_ == hwnd) lastUnder_ = 0;
}

}  // namespace layer::user
