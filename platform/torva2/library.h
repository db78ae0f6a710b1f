// The engine library's life in the process: attached when the program
// starts, as a DLL would be, detached when it ends. Attaching registers the
// library's window classes; the library's own data (the audio device and the
// playbacks, the notice on show, the group box titles) lives in the attached
// Library and goes with it.
#pragma once

#include <memory>

namespace layer::torva2 {

class Sound;
class Notice;
class ItemTitles;

class Library {
public:
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The library attached now, or null.
    static Library* Attached();

    Sound& sound() { return *sound_; }
    Notice& notice() { return *notice_; }
    ItemTitles& titles() { return *titles_; }

private:
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<Notice> notice_;
    std::unique_ptr<ItemTitles> titles_;
};

// Whether the process's host has an audio device the library may open: only
// the desktop host does. Off until the program's start-up turns it on; read
// when the library first opens the device.
void EnableAudio(bool enable);

}  // namespace layer::torva2
