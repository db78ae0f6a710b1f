// KERNEL: the string functions, global memory, files and drives, the error
// mode and the profile (INI) functions, as the program calls them. Every
// text is Shift-JIS; every path is a DOS path (see platform/kernel/dos.h for
// how it reaches the host).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "platform/types.h"

// Error mode.
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

// Global memory.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Files.
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_EXIST = 0x4000;

// Strings. A null pointer reads as the empty text.
int lstrlen(LPCSTR s);
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
// Copies at most max - 1 bytes and the terminator; never cuts a double-byte
// character in two.
LPSTR lstrcpyn(LPSTR dest, LPCSTR src, int max);
LPSTR lstrcat(LPSTR dest, LPCSTR src);
// Byte-wise; lstrcmpi folds ASCII letters only, never a trail byte.
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
// In place, ASCII letters only, trail bytes untouched; returns s. A
// "pointer" whose value fits in 16 bits is one character and comes back
// converted, as on the platform.
LPSTR AnsiUpper(LPSTR s);
LPSTR AnsiLower(LPSTR s);
BOOL IsDBCSLeadByte(BYTE c);
// The next character (stays on the terminator) and the previous one.
LPSTR AnsiNext(LPCSTR current);
LPSTR AnsiPrev(LPCSTR start, LPCSTR current);

namespace layer {

// One wsprintf argument as the formatter sees it: an integer or a text.
struct FormatArg {
    template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T> FormatArg(T value) : integer(static_cast<int64_t>(value)) {}
    FormatArg(const char* s) : text(s), isText(true) {}

    int64_t integer = 0;
    const char* text = nullptr;
    bool isText = false;
};

int FormatText(LPSTR out, LPCSTR format, std::span<const FormatArg> args);

}  // namespace layer

// %d %i %u %x %X take 16-bit values (an int argument, cut to 16 bits);
// with 'l' (%ld %li %lu %lx %lX) 32-bit ones; %s %c %%; width, '-' and '0'.
// At most 1024 bytes with the terminator, as on the platform; returns the
// number of bytes written before the terminator. The arguments are checked
// by type, so a missing or mismatched one prints 0 or "(null)" rather than
// reading garbage.
template <typename... Args>
int wsprintf(LPSTR out, LPCSTR format, const Args&... args) {
    const std::array<layer::FormatArg, sizeof...(Args)> list{layer::FormatArg(args)...};
    return layer::FormatText(out, format, list);
}

// Global memory. Handles are 16-bit table indices. Every block keeps its
// address for its whole life: it owns a 64 KB segment from the start, so a
// block never exceeds 65536 bytes.
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Keeps the handle and the address; GMEM_ZEROINIT zeroes the grown part.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL mem);
// TRUE while the block is still locked.
BOOL GlobalUnlock(HGLOBAL mem);
// 0 when freed, the handle when it is not a block.
HGLOBAL GlobalFree(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
// The block whose segment holds p; 0 when none does.
HGLOBAL GlobalHandle(const void* p);
// The lock count (GMEM_LOCKCOUNT bits).
UINT GlobalFlags(HGLOBAL mem);

// Files and drives.
using HFILE = int16_t;
constexpr HFILE HFILE_ERROR = -1;
constexpr int OFS_MAXPATHNAME = 128;

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
};

// DOS error codes left in OFSTRUCT::nErrCode.
constexpr UINT DOSERR_FILE_NOT_FOUND = 2;
constexpr UINT DOSERR_PATH_NOT_FOUND = 3;
constexpr UINT DOSERR_ACCESS_DENIED = 5;

constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;

// Only OF_EXIST: 1 when the file exists, with its full DOS path in
// szPathName; HFILE_ERROR otherwise. A bare file name is looked for in the
// current directory, then in the Windows directory. Other styles fail with
// DOSERR_ACCESS_DENIED: the layer keeps no open DOS files.
HFILE OpenFile(LPCSTR fileName, OFSTRUCT* of, UINT style);
// drive 0 is A:. DRIVE_FIXED for a local directory (a RAM disk too),
// DRIVE_REMOVABLE below /media or /run/media or on a removable device,
// DRIVE_REMOTE for a network file system and, as under the CD-ROM
// extensions, for a CD-ROM; 0 for an unmapped letter or a missing local
// directory. Nothing of a removable, network or CD-ROM drive is read.
UINT GetDriveType(int drive);
// "W:\", the drive that maps to the Windows directory. The length, or the
// size needed (with the terminator) when the buffer is too small.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
// Returns the previous mode. The layer never asks about a failing drive:
// every critical error fails the call at once, as SEM_FAILCRITICALERRORS
// asks, whatever the mode.
UINT SetErrorMode(UINT mode);

// DOS services by software interrupt, with the registers loaded before and
// read back after. A segment register holds the address of its segment, so
// DS:DX is the address ds + dx. Answered:
//   21h AH=1Ah set the disk transfer address (DS:DX)
//   21h AH=2Fh get the disk transfer address (ES:BX)
//   21h AH=32h drive parameter block of drive DL (0 current, 1 A:) at DS:BX,
//              AL=0; AL=FFh for no drive and for network and CD-ROM drives.
//              A RAM-backed file system has one FAT, every other two.
//   21h AH=4Eh find first: only the volume label (attribute 08h); the name
//              at offset 1Eh of the transfer area as "LABEL123.4AB"
//   2Fh AX=1500h CD-ROM extensions: BX letters, CX the first (0 = A:)
//   2Fh AX=150Bh drive CX: AX not 0 for a CD-ROM, BX=ADADh
// Any other 21h function sets the carry with AX=1 (invalid function); any
// other 2Fh function leaves the registers as they were.
struct DOSREGS {
    WORD ax, bx, cx, dx, si, di;
    LPVOID ds, es;
    BOOL carry;
};
void SoftwareInterrupt(BYTE number, DOSREGS* regs);

// The find block DOS fills at the disk transfer address.
constexpr size_t DOS_FIND_BLOCK = 43;
constexpr size_t DOS_FIND_ATTRIBUTE = 0x15;
constexpr size_t DOS_FIND_NAME = 0x1E;
constexpr BYTE DOS_ATTR_VOLUME_LABEL = 0x08;
constexpr BYTE DOS_DPB_FAT_COUNT = 8;

// Profile (INI) files. A bare file name lives in the Windows directory.
// Sections and keys match without regard to ASCII case; blanks around names
// and values are dropped and a value in double quotes loses them.
// The leading decimal digits of the value, wrapped to 16 bits; def when the
// key is missing or its value does not start with a digit ("-1" included).
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
// Copies at most size - 1 bytes (never half a double-byte character) and the
// terminator; returns the bytes copied. def (null: "") when the key is
// missing. key null: the section's key names, each terminated, the list
// ending in a second zero.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size, LPCSTR file);
// value null deletes the key, key null the section. Changes only the key's
// line, adds a key at the end of its section and a section at the end of the
// file. Every later call in the process sees the change at once; the file on
// disk is replaced (atomically: a crash leaves the old or the new file whole)
// in batches: when the program next waits for a message, when a dialog ends,
// when the program ends, and at the flush below. A file that does not exist
// yet is created at once; a first write makes the Windows directory (0700).
// FALSE, with nothing changed, when the write is refused at once: the names
// or value cannot be stored (a line break, '=' in a key, ']' in a section
// name, an empty name), the file exists but cannot be read, or its place
// cannot be written (read-only file or folder, a path through a file, no
// Windows directory).
// All three null is the flush: it writes the file's batch out now, and
// returns FALSE when that batch, or one written out since the last flush of
// the file, did not reach the disk (a full disk, say); the file then is as
// it was before those writes, and they read as not made. A program that must
// know that its settings were stored writes them, then calls the flush.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// The same on WIN.INI.
UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
