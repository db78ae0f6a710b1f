// Shared by the GDI tests: a leak check around every test and a memory DC
// holding a bitmap, made and released the way the program does it.
#pragma once

#include <gtest/gtest.h>

#include "platform/accounting.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "tests/support/live_objects.h"

class GdiTest : public ::testing::Test {
protected:
    static long Live() { return petal_test::LiveObjects::Live(layer::Resource::GdiObject); }
    void SetUp() override { objects_.count(); }
    void TearDown() override { objects_.expectBack(layer::Resource::GdiObject, "GDI objects left behind"); }

private:
    petal_test::LiveObjects objects_;
};

struct MemoryImage {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ original = 0;

    MemoryImage(int width, int height, COLORREF fill = RGB(0, 0, 0)) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        original = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        pixels().takeDirty();
    }
    ~MemoryImage() {
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryImage(const MemoryImage&) = delete;
    MemoryImage& operator=(const MemoryImage&) = delete;

    layer::Surface& pixels() { return *layer::gdi::BitmapSurface(bitmap); }
    uint32_t at(int x, int y) { return pixels().pixel(x, y); }
};

// Every pixel different, so a copy from the wrong place shows.
inline void FillDistinct(layer::Surface& s, uint32_t salt = 0) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.row(y)[x] = ((static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x)) ^ salt;
}
