// The music list: "曲数" and one "曲N" key per entry, whose value is the
// sound file, a comma and the name shown to the user. The program only
// reads it.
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

void ReadMusicEntry(WORD number, MusicEntry* entry) {
    char prefix[kMusicKeyBytes];
    LoadString(SettingsSection.instance, kKeyMusicEntry, prefix, sizeof prefix);
    char key[kMusicKeyBytes];
    wsprintf(key, "%s%d", prefix, number);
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
