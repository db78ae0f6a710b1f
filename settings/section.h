// The saver's section of the INI file, as the settings store reads and
// writes it: the section named by string 1007, in the file named by engine
// string 1001, with key names from the string table.
#pragma once

#include "platform/win16.h"

// String ids of the key names.
constexpr UINT kKeyPictureCount = 203;   // "総数"
constexpr UINT kKeyBlackTransition = 204;  // "切替色が黒"
constexpr UINT kKeyInterval = 205;       // "待ち時間"
constexpr UINT kKeyAutoMode = 206;       // "おまかせモード"
constexpr UINT kKeyMusicIndex = 207;     // "ＢＧＭセレクト"
constexpr UINT kKeyVolume = 208;         // "音量"
constexpr UINT kKeyRandomOrder = 209;    // "ランダム表示"
constexpr UINT kKeyMusicCount = 227;     // "曲数"
constexpr UINT kKeyMusicEntry = 228;     // "曲", followed by the entry's number

constexpr int kKeyNameBytes = 32;

WORD ReadSettingNumber(LPCSTR key, int def);
// The number under the key whose name is string keyId.
WORD ReadNumberKey(UINT keyId, int def);
// Up to size - 1 bytes, "" when the key is missing; the bytes copied.
int ReadSettingText(LPCSTR key, LPSTR buffer, int size);
// value null deletes the key.
void WriteSettingText(LPCSTR key, LPCSTR value);
// As unsigned decimal.
void WriteSettingNumber(LPCSTR key, UINT value);
void WriteNumberKey(UINT keyId, UINT value);
