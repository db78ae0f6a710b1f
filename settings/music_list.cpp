// The music list: "曲数" and one "曲N" key per entry, whose value is the
// sound file, a comma and the name shown to the user. The program only
// reads it.
#include <cstring>

#include "settings/section.h"
#include "settings/settings.h"
#include "shell/shell.h"

namespace {

constexpr int kMusicKeyBytes = 16;
constexpr int kMusicValueBytes = 256;
constexpr size_t kMusicFileBytes = 144;

}  // namespace

// A file part too long for the buffer is not cut (a cut path can name
// another file): the entry then plays no music.
WORD GetMusicFile(LPSTR buffer) {
    buffer[0] = '\0';
    char countKey[kMusicKeyBytes];
    LoadString(g_shell.instance, kKeyMusicCount, countKey, sizeof countKey);
    WORD count = ReadSettingNumber(countKey, 0);
    if (SaverSettings.musicIndex < 1 || SaverSettings.musicIndex > count) return 0;
    char prefix[kMusicKeyBytes];
    LoadString(g_shell.instance, kKeyMusicEntry, prefix, sizeof prefix);
    char key[kMusicKeyBytes];
    wsprintf(key, "%s%d", prefix, SaverSettings.musicIndex);
    char value[kMusicValueBytes];
    ReadSettingText(key, value, sizeof value);
    // A comma is never the trail byte of a double-byte character.
    size_t fileBytes = std::strcspn(value, ",");
    if (fileBytes < kMusicFileBytes) {
        value[fileBytes] = '\0';
        lstrcpy(buffer, value);
    }
    return 0;
}
