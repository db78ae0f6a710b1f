// The rows of a decoded photo on their way to the screen: area-averaging
// shrink, colour, orientation; and the checks every decoder shares.
#include "platform/torva2/photo_rows.h"

#include <algorithm>
#include <cstring>

namespace layer::photo {

namespace {

constexpr int kChannels = 4;

// Where a pixel of a stored picture of the given size lands upright:
// x' = a x + b y + c, y' = d x + e y + f.
struct Turn {
    int a, b, c, d, e, f;
};

Turn TurnFor(int orientation, Size stored) {
    const int w = stored.width - 1;
    const int h = stored.height - 1;
    switch (orientation) {
        case 2: return {-1, 0, w, 0, 1, 0};
        case 3: return {-1, 0, w, 0, -1, h};
        case 4: return {1, 0, 0, 0, -1, h};
        case 5: return {0, 1, 0, 1, 0, 0};
        case 6: return {0, -1, h, 1, 0, 0};
        case 7: return {0, -1, h, -1, 0, w};
        case 8: return {0, 1, 0, -1, 0, w};
        default: return {1, 0, 0, 0, 1, 0};
    }
}

// Narrows [*x0, *x1) to the x for which lo <= k x + m < hi (k is -1, 0 or 1).
void Keep(int k, int m, int lo, int hi, int* x0, int* x1) {
    if (k == 0) {
        if (m < lo || m >= hi) *x1 = *x0;
    } else if (k > 0) {
        *x0 = std::max(*x0, lo - m);
        *x1 = std::min(*x1, hi - m);
    } else {
        *x0 = std::max(*x0, m - hi + 1);
        *x1 = std::min(*x1, m - lo + 1);
    }
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

}  // namespace

Shrink::Shrink(Size from, Size to) : from_(from), to_(to) {
    const int64_t W = from.width;
    const int64_t w = to.width;
    // An output column covers [x W, (x + 1) W) in units where a source pixel is w wide.
    for (int64_t x = 0; x < w; ++x) {
        const int64_t first = x * W / w;
        const int64_t last = ((x + 1) * W - 1) / w;
        taps_ = std::max(taps_, static_cast<int>(last - first + 1));
    }
    first_.resize(static_cast<size_t>(w));
    weights_.assign(static_cast<size_t>(w * taps_), 0.0f);
    for (int64_t x = 0; x < w; ++x) {
        // Every column reads taps_ pixels, the first moved back at the right
        // edge so that none reads past the row; pixels it does not cover weigh 0.
        const int64_t first = std::min(x * W / w, W - taps_);
        first_[static_cast<size_t>(x)] = static_cast<int>(first);
        for (int k = 0; k < taps_; ++k) {
            const int64_t i = first + k;
            const int64_t overlap = std::min((i + 1) * w, (x + 1) * W) - std::max(i * w, x * W);
            if (overlap > 0)
                weights_[static_cast<size_t>(x * taps_ + k)] = static_cast<float>(overlap) / static_cast<float>(W);
        }
    }
    down_.assign(static_cast<size_t>(W * kChannels), 0.0f);
    out_.assign(static_cast<size_t>(w * kChannels), 0);
}

void Shrink::across() {
    const int taps = taps_;
    uint8_t* out = out_.data();
    const float* weights = weights_.data();
    for (int x = 0; x < to_.width; ++x, out += kChannels, weights += taps) {
        const float* p = down_.data() + static_cast<size_t>(first_[static_cast<size_t>(x)]) * kChannels;
        float s[kChannels] = {};
        for (int k = 0; k < taps; ++k)
            for (int c = 0; c < kChannels; ++c) s[c] += p[k * kChannels + c] * weights[k];
        for (int c = 0; c < kChannels; ++c) out[c] = Byte(s[c]);
    }
}

const uint8_t* Shrink::push(const uint8_t* row) {
    if (outputRow_ >= to_.height) return nullptr;
    const int64_t H = from_.height;
    const int64_t h = to_.height;
    // Source row r covers [r h, (r + 1) h), output row j [j H, (j + 1) H).
    const int64_t top = sourceRow_ * h;
    const int64_t bottom = top + h;
    ++sourceRow_;
    const int64_t end = (outputRow_ + 1) * H;
    const size_t n = down_.size();
    float* down = down_.data();
    const float inside =
        static_cast<float>(std::min(bottom, end) - std::max(top, outputRow_ * H)) / static_cast<float>(H);
    for (size_t i = 0; i < n; ++i) down[i] += static_cast<float>(row[i]) * inside;
    if (bottom < end) return nullptr;
    across();
    ++outputRow_;
    // What is left of this source row starts the next output row.
    const float rest = static_cast<float>(bottom - end) / static_cast<float>(H);
    for (size_t i = 0; i < n; ++i) down[i] = static_cast<float>(row[i]) * rest;
    return out_.data();
}

RowSink::RowSink(const Target& target, Size decoded, int orientation, Pixels pixels, const ColourConversion* colour)
    : layout_(target.layout),
      from_(target.from),
      to_(target.to),
      stride_(target.stride),
      orientation_(orientation),
      pixels_(pixels),
      colour_(colour) {
    stored_ = Turned(layout_.scaled, orientation);
    for (int y = from_.top; y < from_.bottom; ++y)
        std::fill_n(to_ + static_cast<size_t>(y - from_.top) * stride_, from_.width(), 0u);
    if (decoded.width < 1 || decoded.height < 1) return;  // nothing will be written
    // Rows larger than asked for (a codec's scale that covers the size, a
    // file changed since it was read) are shrunk to the size asked for; rows
    // smaller on a side (a file that shrank meanwhile) leave black.
    if (decoded.width < stored_.width || decoded.height < stored_.height) return;
    if (!(decoded == stored_)) shrink_ = std::make_unique<Shrink>(decoded, stored_);
    converted_.resize(static_cast<size_t>(stored_.width) * kChannels);
    for (int y = stored_.height - 1; y >= 0 && lastUseful_ == 0; --y) {
        int x0, x1;
        if (reaching(y, &x0, &x1)) lastUseful_ = y + 1;
    }
}

// The pixels [x0, x1) of stored row y that land in `from`, shown in the
// upright picture at the shown rectangle's offset; false when none do.
bool RowSink::reaching(int y, int* x0, int* x1) const {
    const Rect want = from_.offset(layout_.shown.left, layout_.shown.top);
    const Turn t = TurnFor(orientation_, stored_);
    *x0 = 0;
    *x1 = stored_.width;
    Keep(t.a, t.b * y + t.c, want.left, want.right, x0, x1);
    Keep(t.d, t.e * y + t.f, want.top, want.bottom, x0, x1);
    return *x0 < *x1;
}

void RowSink::push(const uint8_t* row) {
    if (!wants()) return;
    if (shrink_) row = shrink_->push(row);
    if (row) write(row, next_++);
}

void RowSink::write(const uint8_t* row, int y) {
    int x0, x1;
    if (!reaching(y, &x0, &x1)) return;
    const int n = x1 - x0;
    const uint8_t* in = row + static_cast<size_t>(x0) * kChannels;
    const uint8_t* rgb = in;
    if (colour_) {
        colour_->convert(in, converted_.data(), n);
        rgb = converted_.data();
    } else if (pixels_ != Pixels::Rgbx) {
        rgb = converted_.data();
        // Without a profile, ink takes its colour's share of the light away.
        const bool inverted = pixels_ == Pixels::InvertedCmyk;
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = in + i * kChannels;
            const int k = inverted ? p[3] : 255 - p[3];
            for (int c = 0; c < 3; ++c) {
                const int ink = inverted ? p[c] : 255 - p[c];
                converted_[static_cast<size_t>(i) * kChannels + c] = static_cast<uint8_t>((ink * k + 127) / 255);
            }
        }
    }
    const Rect want = from_.offset(layout_.shown.left, layout_.shown.top);
    const Turn t = TurnFor(orientation_, stored_);
    const int ux = t.a * x0 + t.b * y + t.c - want.left;
    const int uy = t.d * x0 + t.e * y + t.f - want.top;
    uint32_t* out = to_ + static_cast<ptrdiff_t>(uy) * static_cast<ptrdiff_t>(stride_) + ux;
    const ptrdiff_t step = t.a + static_cast<ptrdiff_t>(t.d) * static_cast<ptrdiff_t>(stride_);
    for (int i = 0; i < n; ++i, out += step) {
        const uint8_t* p = rgb + i * kChannels;
        *out = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
}

int ExifOrientation(std::span<const uint8_t> exif) {
    static constexpr uint8_t kPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
    if (exif.size() >= sizeof kPrefix && std::memcmp(exif.data(), kPrefix, sizeof kPrefix) == 0)
        exif = exif.subspan(sizeof kPrefix);
    if (exif.size() < 8) return 1;
    const bool little = exif[0] == 'I' && exif[1] == 'I';
    if (!little && !(exif[0] == 'M' && exif[1] == 'M')) return 1;
    auto u16 = [&](size_t at) -> uint32_t {
        return little ? exif[at] | (exif[at + 1] << 8) : (exif[at] << 8) | exif[at + 1];
    };
    auto u32 = [&](size_t at) -> uint32_t {
        return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
    };
    if (u16(2) != 42) return 1;
    const size_t ifd = u32(4);
    if (ifd > exif.size() - 2) return 1;
    const size_t entries = u16(ifd);
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = ifd + 2 + i * 12;
        if (at > exif.size() - 12) break;
        // Orientation: a SHORT, one of them, in the entry itself.
        if (u16(at) != 0x0112) continue;
        const uint32_t value = u16(at + 8);
        return u16(at + 2) == 3 && value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

std::vector<uint8_t> ReadWhole(Bytes& file, size_t fileSize) {
    std::vector<uint8_t> data;
    data.reserve(fileSize);
    while (data.size() < fileSize) {
        const std::span<const uint8_t> piece = file.read(data.size(), std::min<size_t>(fileSize - data.size(), 65536));
        if (piece.empty()) break;
        data.insert(data.end(), piece.begin(),
                    piece.begin() + static_cast<ptrdiff_t>(std::min(piece.size(), fileSize - data.size())));
    }
    return data;
}

const char* RefuseSize(int64_t width, int64_t height, int64_t limit) {
    if (width < 1 || height < 1) return "no pixels";
    if (width > kMaxPhotoSide || height > kMaxPhotoSide || width * height > limit)
        return "more pixels than a screen can show";
    return nullptr;
}

std::unique_ptr<Photo> OpenPhoto(Bytes& file, size_t fileSize, const char** refusal) {
    switch (FormatOf(file.read(0, 64))) {
        case Format::Jpeg: return OpenJpeg(file, fileSize, refusal);
        case Format::Png: return OpenPng(file, fileSize, refusal);
        case Format::Webp: return OpenWebp(file, fileSize, refusal);
        case Format::Heif: return OpenHeif(file, fileSize, refusal);
        case Format::Avif: return OpenAvif(file, fileSize, refusal);
        case Format::None: break;
    }
    *refusal = "not a photo";
    return nullptr;
}

}  // namespace layer::photo
