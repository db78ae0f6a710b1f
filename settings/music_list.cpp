// The music list: "曲数" and one "曲N" key per entry, whose value is the
// sound file, a comma and the name shown to the user. The dialogs only read
// it; entries are added from the command line.
#include <cstring>

#include "settings/section.h"
#include "settings/settings.h"

namespace {

constexpr int kMusicKeyBytes = 16;
constexpr int kMusicValueBytes = 256;

}  // namespace

WORD ReadMusicCount() {
    char countKey[kMusicKeyBytes];
    LoadString(SettingsSection.instance, kKeyMusicCount, countKey, sizeof countKey);
    return ReadSettingNumber(countKey, 0);
}

namespace {

void FormatMusicKey(char (&key)[kMusicKeyBytes], WORD number) {
    char prefix[kMusicKeyBytes];
    LoadString(SettingsSection.instance, kKeyMusicEntry, prefix, sizeof prefix);
    wsprintf(key, "%s%d", prefix, number);
}

}  // namespace

void ReadMusicEntry(WORD number, MusicEntry* entry) {
    char key[kMusicKeyBytes];
    FormatMusicKey(key, number);
    char value[kMusicValueBytes];
    ReadSettingText(key, value, sizeof value);
    // A comma is never the trail byte of a double-byte character.
    size_t fileBytes = std::strcspn(value, ",");
    const char* name = value[fileBytes] == ',' ? value + fileBytes + 1 : "";
    value[fileBytes] = '\0';
    entry->fileFits = fileBytes < sizeof entry->file;
    entry->nameFits = std::strlen(name) < sizeof entry->name;
    lstrcpy(entry->file, entry->fileFits ? value : "");
    lstrcpy(entry->name, entry->nameFits ? name : "");
}

// A file part too long for the buffer is not cut: the entry then plays no music.
WORD GetMusicFile(LPSTR buffer) {
    buffer[0] = '\0';
    if (SaverSettings.musicIndex < 1 || SaverSettings.musicIndex > ReadMusicCount()) return 0;
    MusicEntry entry;
    ReadMusicEntry(SaverSettings.musicIndex, &entry);
    lstrcpy(buffer, entry.file);
    return 0;
}

// The entry first, then the count that takes it in: a failed write leaves
// the list as it was read.
BOOL AppendMusicEntry(LPCSTR file, LPCSTR name) {
    WORD count = ReadMusicCount();
    if (count == 0xFFFF) return FALSE;
    char key[kMusicKeyBytes];
    FormatMusicKey(key, static_cast<WORD>(count + 1));
    char value[kMusicValueBytes];
    if (lstrlen(file) + 1 + lstrlen(name) >= kMusicValueBytes) return FALSE;
    wsprintf(value, "%s,%s", file, name);
    char countKey[kMusicKeyBytes];
    LoadString(SettingsSection.instance, kKeyMusicCount, countKey, sizeof countKey);
    return WriteSettingText(key, value) && WriteSettingNumber(countKey, count + 1u) && FlushSettingsFile();
}
