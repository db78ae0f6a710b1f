// The titles of the group boxes that show a value: the title a box had when
// a value was first shown on it, kept so that the next value replaces the
// last one instead of piling up after it.
#pragma once

#include <map>
#include <string>

#include "platform/types.h"

namespace layer::torva2 {

class ItemTitles {
public:
    // Sets the control's text to "<title> <value>" (Shift-JIS).
    void show(HWND control, const std::string& value);

private:
    struct Shown {
        std::string title;
        std::string text;  // what was set last
    };
    // A control whose text is not the one set last is a new window under a
    // reused handle, or was given a new title: its text is the title then.
    std::map<HWND, Shown> shown_;
};

}  // namespace layer::torva2
