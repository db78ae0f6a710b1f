// The saver's section of the INI file, as the settings store reads and
// writes it: the section named by string 1007, in the file named by engine
// string 1001, with key names from the string table.
#pragma once

#include "platform/win16.h"
#include "resources/resource_ids.h"  // the key names are strings kKey...

constexpr int kKeyNameBytes = 32;

WORD ReadSettingNumber(LPCSTR key, int def);
// The number under the key whose name is string keyId.
WORD ReadNumberKey(UINT keyId, int def);
// Up to size - 1 bytes, "" when the key is missing; the bytes copied.
int ReadSettingText(LPCSTR key, LPSTR buffer, int size);
// value null deletes the key. FALSE when the file could not be written.
BOOL WriteSettingText(LPCSTR key, LPCSTR value);
// As unsigned decimal.
BOOL WriteSettingNumber(LPCSTR key, UINT value);
BOOL WriteNumberKey(UINT keyId, UINT value);
