#include "platform/host/sdl_window_surface.h"

#include <SDL.h>

#include <memory>

namespace layer {

namespace {

struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// The pixels as SDL sees them, without a copy.
std::unique_ptr<SDL_Surface, FreeSurface> SdlSurfaceOf(const Surface& pixels) {
    return std::unique_ptr<SDL_Surface, FreeSurface>(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.data()), pixels.width(), pixels.height(), 32,
                                           pixels.width() * 4, SDL_PIXELFORMAT_RGB888));
}

}  // namespace

void ShowOnWindow(SDL_Window* window, const Surface& pixels, const std::vector<Rect>& changed, int factor) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    auto source = SdlSurfaceOf(pixels);
    if (!source) return;
    std::vector<SDL_Rect> areas;
    for (const Rect& c : changed) {
        // Only whole pixels of the window's: the scaled copy then needs no
        // cutting of its own, which would not keep the squares whole.
        Rect r = c.intersect(Rect{0, 0, target->w / factor, target->h / factor}).intersect(pixels.bounds());
        if (r.empty()) continue;
        SDL_Rect area{r.left, r.top, r.width(), r.height()};
        SDL_Rect to{r.left * factor, r.top * factor, r.width() * factor, r.height() * factor};
        // SDL scales by its nearest pixel: every pixel a square, no smoothing.
        if (factor == 1)
            SDL_BlitSurface(source.get(), &area, target, &to);
        else
            SDL_BlitScaled(source.get(), &area, target, &to);
        areas.push_back(to);
    }
    if (!areas.empty()) SDL_UpdateWindowSurfaceRects(window, areas.data(), static_cast<int>(areas.size()));
}

void ShowScaledOnWindow(SDL_Window* window, const Surface& pixels) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    auto whole = SdlSurfaceOf(pixels);
    if (!whole) return;
    SDL_BlitScaled(whole.get(), nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window);
}

}  // namespace layer
