// The engine's side of photos: the photo module, loaded when the first
// photo is shown, and how photos meet the screen, as the settings chose.
#include "platform/torva2/photo.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "platform/torva2/library.h"
#include "platform/torva2/trace.h"

namespace layer::torva2 {

namespace {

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

photo::Fit PhotoFit() {
    Library* library = Library::Attached();
    return library ? library->photoFit() : photo::Fit::Inside;
}

}  // namespace layer::torva2

// 0 fit inside the screen, 1 cover it, 2 as bitmaps; anything else is 0.
void EngineSetPhotoFit(WORD way) {
    using layer::photo::Fit;
    if (layer::torva2::Library* library = layer::torva2::Library::Attached())
        library->photoFit() = way == 1 ? Fit::Cover : way == 2 ? Fit::Actual : Fit::Inside;
    layer::torva2::TraceCall("EngineSetPhotoFit", std::to_string(way));
}
