// What every photo decoder's fuzz target checks: a photo that opens has a
// size within the limits, and drawing it (fitted, covering, at 1:1, in part)
// writes every pixel asked for, as XRGB, whatever its pixels hold.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/torva2/photo.h"
#include "platform/torva2/photo_rows.h"

using OpenFunction = std::unique_ptr<layer::photo::Photo> (*)(layer::photo::Bytes&, size_t, const char**);

inline int FuzzPhoto(OpenFunction open, const uint8_t* data, size_t size) {
    namespace photo = layer::photo;
    layer::MemoryBytes bytes({data, size});
    const char* refusal = nullptr;
    const std::unique_ptr<photo::Photo> p = open(bytes, size, &refusal);
    if (!p) {
        if (!refusal) std::abort();
        return 0;
    }
    const photo::Size s = p->size();
    if (s.width < 1 || s.height < 1 || s.width > photo::kMaxPhotoSide || s.height > photo::kMaxPhotoSide ||
        int64_t{s.width} * s.height > photo::kMaxPhotoPixels)
        std::abort();
    // Pictures that open are drawn only while small enough to keep the run quick.
    if (int64_t{s.width} * s.height > 4'000'000) return 0;
    for (photo::Fit fit : {photo::Fit::Inside, photo::Fit::Cover, photo::Fit::Actual}) {
        const photo::Layout layout = photo::FitPhoto(s, {48, 32}, fit);
        const layer::Rect from{layout.shown.width() / 4, 0, layout.shown.width(), layout.shown.height()};
        std::vector<uint32_t> out(static_cast<size_t>(from.width()) * static_cast<size_t>(from.height()), 0xFF000000u);
        p->draw(bytes, layout, from, out.data(), static_cast<size_t>(from.width()));
        for (uint32_t pixel : out)
            if (pixel > 0xFFFFFF) std::abort();
    }
    return 0;
}
