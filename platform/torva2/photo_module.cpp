// The photo module's entry point, which the engine looks up once it has
// loaded the module.
#include "platform/torva2/photo.h"

extern "C" const layer::photo::Codecs* PetalPhotoCodecs() {
    static const layer::photo::Codecs codecs{&layer::photo::OpenPhoto};
    return &codecs;
}
