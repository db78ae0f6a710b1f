// The settings record, the engine strings and the general settings.
#include "settings/settings.h"

#include "engine/engine.h"
#include "settings/section.h"

namespace {

constexpr int kNotSavedBytes = 128;

}  // namespace

SaverSettingsRecord SaverSettings;
SettingsSectionRecord SettingsSection;
EngineStringBuffers EngineStrings;

void SetSettingsSection(HINSTANCE instance, LPCSTR name) {
    SettingsSection.instance = instance;
    lstrcpyn(SettingsSection.name, name, sizeof SettingsSection.name);
}

WORD ReadSettingNumber(LPCSTR key, int def) {
    return static_cast<WORD>(GetPrivateProfileInt(SettingsSection.name, key, def, EngineStrings.iniFile));
}

WORD ReadNumberKey(UINT keyId, int def) {
    char key[kKeyNameBytes];
    LoadString(SettingsSection.instance, keyId, key, sizeof key);
    return ReadSettingNumber(key, def);
}

int ReadSettingText(LPCSTR key, LPSTR buffer, int size) {
    return GetPrivateProfileString(SettingsSection.name, key, "", buffer, size, EngineStrings.iniFile);
}

BOOL WriteSettingText(LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(SettingsSection.name, key, value, EngineStrings.iniFile);
}

BOOL WriteSettingNumber(LPCSTR key, UINT value) {
    char text[8];
    wsprintf(text, "%u", value);
    return WriteSettingText(key, text);
}

BOOL WriteNumberKey(UINT keyId, UINT value) {
    char key[kKeyNameBytes];
    LoadString(SettingsSection.instance, keyId, key, sizeof key);
    return WriteSettingNumber(key, value);
}

void LoadEngineStrings() {
    EngineLoadString(1000, EngineStrings.protectionKey);
    EngineLoadString(1001, EngineStrings.iniFile);
    EngineLoadString(1002, EngineStrings.passwordSection);
    EngineLoadString(1003, EngineStrings.passwordKey);
    EngineLoadString(1004, EngineStrings.mismatch);
    EngineLoadString(1005, EngineStrings.messageCaption);
    EngineLoadString(1006, EngineStrings.wrongOld);
    EngineLoadString(1008, EngineStrings.helpFailed);
    EngineLoadString(1009, EngineStrings.helpFile);
    lstrcpyn(EngineStrings.saverName, SettingsSection.name, sizeof EngineStrings.saverName);
}

void ReportSettingsNotSaved(HWND dialog) {
    char format[kNotSavedBytes];
    LoadString(SettingsSection.instance, kStrNotSaved, format, sizeof format);
    char text[kNotSavedBytes + sizeof EngineStrings.iniFile];
    wsprintf(text, format, EngineStrings.iniFile);
    MessageBox(dialog, text, kCaption, MB_OK | MB_ICONSTOP);
}

// Values outside the ranges the program writes are kept as read, so they
// are written back unchanged; their users keep inside their own tables.
void ReadSettings() {
    SaverSettings.passwordProtected = ReadSettingNumber(EngineStrings.protectionKey, 0);
    SaverSettings.intervalIndex = ReadNumberKey(kKeyInterval, 0);
    SaverSettings.blackTransition = ReadNumberKey(kKeyBlackTransition, 1);
    // Without a block the list is empty and holds no stale reference.
    SaverSettings.pictures = nullptr;
    SaverSettings.pictureCount = ReadPictureList(&SaverSettings.pictures);
    SaverSettings.autoMode = ReadNumberKey(kKeyAutoMode, 0);
    SaverSettings.musicIndex = ReadNumberKey(kKeyMusicIndex, 1);
    SaverSettings.volume = ReadNumberKey(kKeyVolume, 3);
    SaverSettings.randomOrder = ReadNumberKey(kKeyRandomOrder, 0);
    SaverSettings.photoFit = ReadNumberKey(kKeyPhotoFit, 0);
}

// Stops at the first write that fails: the keys after it are not tried.
BOOL WriteSettings() {
    return WriteSettingNumber(EngineStrings.protectionKey, SaverSettings.passwordProtected) &&
           WriteNumberKey(kKeyInterval, SaverSettings.intervalIndex) &&
           WriteNumberKey(kKeyBlackTransition, SaverSettings.blackTransition) &&
           WriteNumberKey(kKeyMusicIndex, SaverSettings.musicIndex) &&
           WriteNumberKey(kKeyVolume, SaverSettings.volume) &&
           WriteNumberKey(kKeyRandomOrder, SaverSettings.randomOrder) && FlushSettingsFile();
}

// The profile functions write the file out in batches; only the flush tells
// whether what was written reached the disk.
BOOL FlushSettingsFile() { return WritePrivateProfileString(nullptr, nullptr, nullptr, EngineStrings.iniFile); }
