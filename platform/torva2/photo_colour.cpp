// Embedded colour profiles, converted to sRGB by Little CMS.
#include <lcms2.h>

#include "platform/torva2/photo_rows.h"

namespace layer::photo {

namespace {

// Little CMS reports a broken profile through this handler; a photo whose
// profile cannot be read is shown without it, with nothing printed.
void Quiet(cmsContext, cmsUInt32Number, const char*) {}

class LittleCms : public ColourConversion {
public:
    explicit LittleCms(cmsHTRANSFORM transform) : transform_(transform) {}
    ~LittleCms() override { cmsDeleteTransform(transform_); }
    void convert(const uint8_t* in, uint8_t* out, int n) const override {
        cmsDoTransform(transform_, in, out, static_cast<cmsUInt32Number>(n));
    }

private:
    cmsHTRANSFORM transform_;
};

}  // namespace

std::unique_ptr<ColourConversion> ColourConversion::FromProfile(std::span<const uint8_t> icc, Pixels pixels) {
    if (icc.empty()) return nullptr;
    cmsSetLogErrorHandler(Quiet);
    cmsHPROFILE source = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    if (!source) return nullptr;
    const bool cmyk = pixels != Pixels::Rgbx;
    const cmsColorSpaceSignature space = cmsGetColorSpace(source);
    cmsHTRANSFORM transform = nullptr;
    if (space == (cmyk ? cmsSigCmykData : cmsSigRgbData)) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // The fourth byte of a pixel is padding on both sides.
        const cmsUInt32Number in = pixels == Pixels::Rgbx   ? TYPE_RGBA_8
                                   : pixels == Pixels::Cmyk ? TYPE_CMYK_8
                                                            : TYPE_CMYK_8_REV;
        transform = cmsCreateTransform(source, in, srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL, 0);
        cmsCloseProfile(srgb);
    }
    cmsCloseProfile(source);
    return transform ? std::make_unique<LittleCms>(transform) : nullptr;
}

}  // namespace layer::photo
