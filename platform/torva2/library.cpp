/*
 * Sets up the library's own data and records the instance in a function-local pointer: set last in
 * the constructor, cleared first in the destructor, before the members go. Outside that span
 * Attached() gives null, so callers test it.
 */
#include "platform/torva2/library.h"

#include "platform/torva2/item_titles.h"
#include "platform/torva2/notice.h"
#include "platform/torva2/photo.h"
#include "platform/torva2/slider.h"
#include "platform/torva2/sound.h"

namespace layer::torva2 {

namespace {

Library*& AttachedLibrary() {
    static Library* attached = nullptr;
    return attached;
}

}  // namespace

Library::Library(SoundDevice& sound)
    : sound_(std::make_unique<Sound>(sound)),
      notice_(std::make_unique<Notice>()),
      titles_(std::make_unique<ItemTitles>()),
      photoFit_(photo::Fit::Inside) {
    RegisterSliderClass();
    AttachedLibrary() = this;
}

Library::~Library() {
    AttachedLibrary() = nullptr;
    UnregisterSliderClass();
}

Library* Library::Attached() { return AttachedLibrary(); }

}  // namespace layer::torva2
