// The settings store: the INI section, its keys and defaults, the picture
// list and the music list, and the in-memory settings record.
#pragma once

#include <string>

#include "effects/effects.h"
#include "platform/win16.h"
#include "resources/resource_ids.h"

// One picture of the list, 130 bytes; a list is one block of them back to back.
struct PictureEntry {
    char path[128];  // zero-terminated, at most 127 bytes of text
    EffectId effect;
};
static_assert(sizeof(PictureEntry) == 130);

constexpr WORD kMaxPictures = 500;

// The program's module state is named as this record is: in mixed case, for
// what it holds, with no prefix and never a single letter. What a module
// keeps for itself is one record named for the module (Controller,
// AddPicturesDialog); the values the program shares under names of their
// own stand alone (ChangeRectangle, PicturePalette). The settings' records:
// the settings, the section they live in, the engine strings.
struct SaverSettingsRecord {
    WORD intervalIndex;
    WORD blackTransition;
    WORD passwordProtected;
    PictureEntry* pictures;  // the locked block of the in-memory picture list
    WORD pictureCount;
    WORD autoMode;
    WORD musicIndex;
    WORD volume;
    WORD randomOrder;
    WORD photoFit;  // how photos meet the screen: 0 fitted inside, 1 covering it, 2 as bitmaps
};
extern SaverSettingsRecord SaverSettings;

// The section the settings live in, as the entry hands it over: the
// program's instance, whose string table names the keys, and the section's
// name (string 1007).
struct SettingsSectionRecord {
    HINSTANCE instance;
    char name[40];
};
extern SettingsSectionRecord SettingsSection;
void SetSettingsSection(HINSTANCE instance, LPCSTR name);

// The engine strings, fetched by LoadEngineStrings, and the saver name.
struct EngineStringBuffers {
    char protectionKey[22];    // 1000
    char iniFile[14];          // 1001
    char passwordSection[22];  // 1002
    char passwordKey[16];      // 1003
    char mismatch[256];        // 1004
    char messageCaption[32];   // 1005
    char wrongOld[256];        // 1006
    char helpFailed[255];      // 1008
    char helpFile[13];         // 1009
    char saverName[40];        // a copy of the settings section's name
};
extern EngineStringBuffers EngineStrings;

void LoadEngineStrings();
void ReadSettings();
// FALSE when the file could not be written.
BOOL WriteSettings();
// Writes the settings file out now: FALSE when a write since the last flush
// did not reach the disk.
BOOL FlushSettingsFile();
// The caption of the program's message boxes.
constexpr const char* kCaption = "TORVA Engine";
// Tells the user, in a message box owned by the dialog, that the settings
// file could not be written and the settings were not saved.
void ReportSettingsNotSaved(HWND dialog);
// FALSE when the file could not be written; the keys after the failed one
// are not tried. The list reaches the disk before it returns.
BOOL WritePictureList(WORD count, const PictureEntry* entries, WORD autoMode);
WORD ReadPictureList(PictureEntry** list);
// The path an entry of the list last read stands for: its own, or for an
// entry whose stored path was too long for it (it holds a marker instead),
// that whole path, as long as the list is not read again.
LPCSTR StoredPicturePath(const PictureEntry* entry);
void ParsePictureEntry(LPCSTR value, PictureEntry* entry);
// The display name of a valid effect, as its string resource gives it; "" for any other value.
std::string EffectName(EffectId effect);
// Unlocks and frees the block, and clears the reference and the count.
void FreePictureList(SaverSettingsRecord* settings);
// The file part of the chosen music entry into a 144-byte buffer, or "".
WORD GetMusicFile(LPSTR buffer);

// One entry of the music list, its value split at the first comma into the
// sound file and the name shown to the user (empty without a comma). A part
// too long for its field is left empty, with its flag FALSE: a cut path
// could name another file, and a cut name another entry.
struct MusicEntry {
    char file[144];
    char name[50];
    BOOL fileFits;
    BOOL nameFits;
};
// "曲数", 0 when missing.
WORD ReadMusicCount();
// Entry number ("曲" followed by it); a missing entry reads as empty.
void ReadMusicEntry(WORD number, MusicEntry* entry);
// Adds an entry after the last: "曲N" = file, a comma and the name, and the
// count. FALSE when the list holds 65535 entries, the value would be longer
// than it is read, or the file could not be written.
BOOL AppendMusicEntry(LPCSTR file, LPCSTR name);
