// The program's resources as the layer loads them: the string table, the
// dialog templates and the cursors, written as readable source in resources/.
#pragma once

#include <span>

#include "platform/types.h"

namespace layer {

struct StringResource {
    WORD id;
    const char* text;
};

struct DialogItemTemplate {
    int id;
    const char* className;  // "button", "static", "edit", "listbox", "combobox" or a registered class
    const char* text;
    int16_t x, y, cx, cy;  // dialog units
    DWORD style;           // WS_CHILD and WS_VISIBLE are implied
};

struct DialogTemplate {
    WORD id;
    DWORD style;
    const char* caption;
    int16_t x, y, cx, cy;  // dialog units; the client area
    std::span<const DialogItemTemplate> items;
};

// A cursor: 32 x 32, rows of '.' (transparent), '#' (black), 'o' (white), with its hot spot.
constexpr int kCursorSize = 32;
struct CursorResource {
    WORD id;
    int16_t hotX, hotY;
    const char* const* rows;
};

struct ModuleResources {
    const char* moduleName;
    const char* description;
    std::span<const StringResource> strings;
    std::span<const DialogTemplate> dialogs;
    std::span<const CursorResource> cursors;
};

}  // namespace layer
