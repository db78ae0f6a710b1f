// petal-photo-fit FILE WIDTHxHEIGHT [OUT.ppm]: decodes a photo and fits it
// to a screen of that size as the saver shows it, and writes the result as a
// PPM when asked: the engine's photo path as one command, to time against
// other programs' thumbnailers on the same file (tools/bench-photos.sh).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/torva2/photo.h"

namespace {

// The file, a piece at a time, as the engine reads it.
class FileBytes : public layer::photo::Bytes {
public:
    explicit FileBytes(std::FILE* file) : file_(file), piece_(256 * 1024) {}
    std::span<const uint8_t> read(size_t offset, size_t wanted) override {
        if (offset < start_ || offset - start_ > held_ || held_ - (offset - start_) < wanted) {
            start_ = offset;
            held_ = 0;
            if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0)
                held_ = std::fread(piece_.data(), 1, piece_.size(), file_);
        }
        return {piece_.data() + (offset - start_), held_ - (offset - start_)};
    }

private:
    std::FILE* file_;
    std::vector<uint8_t> piece_;
    size_t start_ = 0;
    size_t held_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc < 3 || argc > 4 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: petal-photo-fit FILE WIDTHxHEIGHT [OUT.ppm]\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) return 1;
    std::fseek(file, 0, SEEK_END);
    const size_t size = static_cast<size_t>(std::ftell(file));
    FileBytes bytes(file);
    const char* refusal = nullptr;
    std::unique_ptr<layer::photo::Photo> photo = layer::photo::OpenPhoto(bytes, size, &refusal);
    if (!photo) {
        std::fprintf(stderr, "%s: %s\n", argv[1], refusal);
        return 1;
    }
    const layer::photo::Layout layout =
        layer::photo::FitPhoto(photo->size(), {width, height}, layer::photo::Fit::Inside);
    const int w = layout.shown.width(), h = layout.shown.height();
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    photo->draw(bytes, layout, {0, 0, w, h}, pixels.data(), static_cast<size_t>(w));
    std::fclose(file);
    if (argc == 4) {
        std::FILE* out = std::fopen(argv[3], "wb");
        if (!out) return 1;
        std::fprintf(out, "P6\n%d %d\n255\n", w, h);
        for (uint32_t p : pixels) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }
    return 0;
}
