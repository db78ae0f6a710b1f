// The picture list: "総数" and one "組み合わせN" key per picture, whose
// value is the path, a comma and the display name of the picture's effect.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "settings/section.h"
#include "settings/settings.h"

namespace {

constexpr int kEntryValueBytes = 300;  // a stored entry is read with at most 299 bytes
constexpr int kParsedBytes = 260;      // of which at most 259 are parsed
constexpr int kEffectNameBytes = 30;
constexpr int kPathBytes = sizeof(PictureEntry::path);

// A stored entry whose path is too long for the path field is never cut: a
// cut path can name another file. The entry holds a marker path instead,
// and the stored value is kept here, so writing the list puts it back
// unchanged. The marker starts with a comma, which no real path does here
// (a stored path ends at its first comma, a chosen one starts with its
// drive), and holds the byte 0xFF, which is not Shift-JIS, so no file can
// ever be opened under it. The number of its key and the path's first
// bytes follow, so each marker is unique and the list still shows which
// file it was.
struct OverlongEntry {
    std::string value;  // the key's whole value
    std::string path;   // its path
    EffectId effect;    // as read
};

// Module state, named as all of the program's is (settings.h): the over-long
// entries of the list last read, by marker.
struct PictureListFileState {
    std::map<std::string, OverlongEntry, std::less<>> overlong;
};
PictureListFileState PictureListFile;

void FormatEntryKey(char (&key)[kKeyNameBytes], DWORD n) { wsprintf(key, "組み合わせ%u", n); }

// The bytes before the first comma. A comma is never the trail byte of a
// double-byte character.
size_t PathBytes(std::string_view value) { return std::min(value.find(','), value.size()); }

std::string ReadWholeSetting(LPCSTR key) {
    std::string value(1024, '\0');
    for (;;) {
        int n = ReadSettingText(key, value.data(), static_cast<int>(value.size()));
        // The read stops short of size - 1 only when a double-byte character
        // does not fit; two bytes less is sure to be all of it.
        if (static_cast<size_t>(n) + 2 < value.size()) {
            value.resize(static_cast<size_t>(n));
            return value;
        }
        value.resize(value.size() * 2);
    }
}

void MarkOverlong(LPCSTR key, DWORD n, PictureEntry* entry) {
    std::string value = ReadWholeSetting(key);
    std::string marker = ",\xFF" + std::to_string(n) + ' ' + value.substr(0, PathBytes(value));
    lstrcpyn(entry->path, marker.c_str(), kPathBytes);
    std::string path = value.substr(0, PathBytes(value));
    PictureListFile.overlong.insert_or_assign(entry->path,
                                              OverlongEntry{std::move(value), std::move(path), entry->effect});
}

std::string StoredValue(const PictureEntry& entry) {
    std::string path(entry.path, strnlen(entry.path, sizeof entry.path));
    auto kept = PictureListFile.overlong.find(path);
    if (kept != PictureListFile.overlong.end()) {
        if (kept->second.effect == entry.effect) return kept->second.value;
        path = kept->second.path;
    }
    return path + ',' + EffectName(entry.effect);
}

}  // namespace

std::string EffectName(EffectId effect) {
    char name[kEffectNameBytes] = "";
    if (ValidEffect(effect)) LoadString(SettingsSection.instance, effect, name, sizeof name);
    return name;
}

LPCSTR StoredPicturePath(const PictureEntry* entry) {
    auto kept = PictureListFile.overlong.find(std::string_view(entry->path, strnlen(entry->path, sizeof entry->path)));
    return kept == PictureListFile.overlong.end() ? entry->path : kept->second.path.c_str();
}

WORD ReadPictureList(PictureEntry** list) {
    PictureListFile.overlong.clear();
    WORD count = std::min(ReadNumberKey(kKeyPictureCount, 0), kMaxPictures);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD{count} + 1) * sizeof(PictureEntry));
    if (!block) return 0;
    PictureEntry* entries = static_cast<PictureEntry*>(GlobalLock(block));
    *list = entries;
    for (DWORD n = 1; n <= count; ++n) {
        char key[kKeyNameBytes];
        FormatEntryKey(key, n);
        char value[kEntryValueBytes];
        if (ReadSettingText(key, value, sizeof value) == 0) break;
        PictureEntry* entry = &entries[n - 1];
        ParsePictureEntry(value, entry);
        if (PathBytes(value) >= kPathBytes) MarkOverlong(key, n, entry);
    }
    return count;
}

// A path too long for the field is left empty rather than cut; the reader
// marks such an entry (see OverlongEntry).
void ParsePictureEntry(LPCSTR value, PictureEntry* entry) {
    char text[kParsedBytes];
    lstrcpyn(text, value, sizeof text);
    char* name = text + lstrlen(text);
    if (char* comma = std::strchr(text, ',')) {
        *comma = '\0';
        name = comma + 1;
        if (char* second = std::strchr(name, ',')) *second = '\0';
    }
    if (lstrlen(text) < kPathBytes) {
        lstrcpy(entry->path, text);
    } else {
        entry->path[0] = '\0';
    }
    entry->effect = kEffectNone;
    for (EffectId id = kEffectBlindWipe; id <= kEffectStandard; ++id) {
        char display[kEffectNameBytes];
        if (LoadString(SettingsSection.instance, id, display, sizeof display) > 0 && lstrcmp(name, display) == 0) {
            entry->effect = id;
            break;
        }
    }
}

BOOL WritePictureList(WORD count, const PictureEntry* entries, WORD autoMode) {
    char key[kKeyNameBytes];
    FormatEntryKey(key, 1);
    if (!WriteSettingText(key, nullptr)) return FALSE;
    // Up to the first key that reads back empty; the keys are 16-bit numbered.
    for (DWORD n = 2; n <= 0xFFFF; ++n) {
        FormatEntryKey(key, n);
        char old[kPathBytes];
        if (ReadSettingText(key, old, sizeof old) == 0) break;
        if (!WriteSettingText(key, nullptr)) return FALSE;
    }
    if (!WriteNumberKey(kKeyPictureCount, count)) return FALSE;
    for (WORD i = 0; i < count; ++i) {
        FormatEntryKey(key, DWORD{i} + 1);
        if (!WriteSettingText(key, StoredValue(entries[i]).c_str())) return FALSE;
    }
    return WriteNumberKey(kKeyAutoMode, autoMode) && FlushSettingsFile();
}

// Clears the reference and the count as well: a second call must not free a
// block that has since taken the same address.
void FreePictureList(SaverSettingsRecord* settings) {
    if (!settings->pictures) return;
    HGLOBAL block = GlobalHandle(settings->pictures);
    GlobalUnlock(block);
    GlobalFree(block);
    settings->pictures = nullptr;
    settings->pictureCount = 0;
}
