// Feeds arbitrary bytes to the JPEG decoder, as if they were a photo's file.
#include "photo_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzPhoto(&layer::photo::OpenJpeg, data, size);
}
