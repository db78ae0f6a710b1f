// The engine library's life in the process: attached when the program
// starts, as a DLL would be, detached when it ends. Attaching registers the
// library's window classes; the library's own data (the playbacks on the host's
// sound device, the notice on show, the group box titles, how photos meet the
// screen) lives in the attached Library and goes with it.
#pragma once

#include <memory>

namespace layer {
class SoundDevice;
}

namespace layer::photo {
enum class Fit;
}

namespace layer::torva2 {

class Sound;
class Notice;
class ItemTitles;

class Library {
public:
    explicit Library(SoundDevice& sound);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The library attached now, or null.
    static Library* Attached();

    Sound& sound() { return *sound_; }
    Notice& notice() { return *notice_; }
    ItemTitles& titles() { return *titles_; }
    photo::Fit& photoFit() { return photoFit_; }

private:
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<Notice> notice_;
    std::unique_ptr<ItemTitles> titles_;
    photo::Fit photoFit_;
};

}  // namespace layer::torva2
