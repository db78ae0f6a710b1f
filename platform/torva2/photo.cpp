// The engine's side of photos: how a photo meets the screen, and the photo
// module, loaded when the first photo is shown.
#include "platform/torva2/photo.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "platform/torva2/trace.h"

namespace layer::photo {

namespace {

// round(a * b / c), at least 1.
int Scaled(int64_t a, int64_t b, int64_t c) { return static_cast<int>(std::max<int64_t>(1, (2 * a * b + c) / (2 * c))); }

}  // namespace

Layout FitPhoto(Size photo, Size screen, Fit fit) {
    Layout l{photo, {0, 0, photo.width, photo.height}};
    if (screen.width < 1 || screen.height < 1) return l;
    const int64_t pw = photo.width, ph = photo.height, sw = screen.width, sh = screen.height;
    // Whether the photo is wider than the screen for its height.
    const bool wider = pw * sh >= ph * sw;
    if (fit == Fit::Inside && (pw > sw || ph > sh)) {
        l.scaled = wider ? Size{screen.width, Scaled(ph, sw, pw)} : Size{Scaled(pw, sh, ph), screen.height};
    } else if (fit == Fit::Cover && pw > sw && ph > sh) {
        l.scaled = wider ? Size{Scaled(pw, sh, ph), screen.height} : Size{screen.width, Scaled(ph, sw, pw)};
    }
    const int w = std::min(l.scaled.width, screen.width);
    const int h = std::min(l.scaled.height, screen.height);
    // Cover crops the overflow evenly; Actual keeps the top-left part,
    // which is all the program shows of a picture larger than the screen.
    const int x = fit == Fit::Cover ? (l.scaled.width - w) / 2 : 0;
    const int y = fit == Fit::Cover ? (l.scaled.height - h) / 2 : 0;
    l.shown = {x, y, x + w, y + h};
    return l;
}

}  // namespace layer::photo

namespace layer::torva2 {

namespace {

photo::Fit s_fit = photo::Fit::Inside;

std::filesystem::path ExecutableDirectory() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

// The decoders and the libraries under them (a dozen, with the codecs'
// own) are loaded with the first photo: linked with the program, they would
// lengthen every start-up, and a show of bitmaps never needs them. The
// module lies next to the program in a build, in the library directory
// once installed.
const photo::Codecs* PhotoCodecs(const char** refusal) {
    static const photo::Codecs* const codecs = []() -> const photo::Codecs* {
        const std::filesystem::path program = ExecutableDirectory();
        std::string error;
        for (const std::filesystem::path& dir : {program, program / PETAL_PHOTOS_FROM_BIN}) {
            if (program.empty()) break;
            void* module = dlopen((dir / "petal-photos.so").c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                error = dlerror();  // the last place tried says most
                continue;
            }
            using Entry = const photo::Codecs* (*)();
            if (auto entry = reinterpret_cast<Entry>(dlsym(module, "PetalPhotoCodecs"))) return entry();
            dlclose(module);
        }
        std::fprintf(stderr, "petal: photos cannot be shown: %s\n", error.empty() ? "no photo module" : error.c_str());
        return nullptr;
    }();
    if (!codecs) *refusal = "the photo decoders cannot be loaded";
    return codecs;
}

photo::Fit PhotoFit() { return s_fit; }

}  // namespace layer::torva2

// 0 fit inside the screen, 1 cover it, 2 as bitmaps; anything else is 0.
void EngineSetPhotoFit(WORD way) {
    using layer::photo::Fit;
    layer::torva2::s_fit = way == 1 ? Fit::Cover : way == 2 ? Fit::Actual : Fit::Inside;
    layer::torva2::TraceCall("EngineSetPhotoFit", std::to_string(way));
}
