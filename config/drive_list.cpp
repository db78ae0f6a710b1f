// The drive list behind the add-pictures dialog's drive box: every drive
// letter that exists, classified with the help of DOS and of the CD-ROM
// extensions. Only fixed disks are read, for their volume label.
#include <cstring>

#include "config/config.h"

namespace {

// AnsiUpper works on a string in place, so the letter gets a terminator of its own. The callers
// subtract 'A' from the result: 'c' becomes 'C', then drive 2.
char UpperLetter(char letter) {
    char text[2] = {letter, '\0'};
    AnsiUpper(text);
    return text[0];
}

}  // namespace

// Only a drive that Windows reports as fixed goes on to DOS, whose parameter block for it tells a
// RAM disk by its single FAT.
WORD IsRamDisk(char letter) {
    letter = UpperLetter(letter);
    if (GetDriveType(letter - 'A') != DRIVE_FIXED) return 0;
    DOSREGS regs{};
    regs.ax = 0x3200;
    // This DOS call counts drives from 1, GetDriveType from 0: C is 3 here and 2 above.
    regs.dx = static_cast<WORD>(letter - 'A' + 1);
    // Preset so that a call that leaves BX alone reads as having no parameter block.
    regs.bx = 0xFFFF;
    SoftwareInterrupt(0x21, &regs);
    if (regs.carry || regs.bx == 0xFFFF || LOBYTE(regs.ax) == 0xFF) return 0;
    const BYTE* parameterBlock = static_cast<const BYTE*>(regs.ds) + regs.bx;
    return parameterBlock[DOS_DPB_FAT_COUNT] == 1 ? 1 : 0;
}

WORD IsCdRomDrive(char letter) {
    letter = UpperLetter(letter);
    // The CD-ROM extensions present their drives as network drives, so no other type needs asking.
    if (GetDriveType(letter - 'A') != DRIVE_REMOTE) return 0;
    DOSREGS regs{};
    regs.ax = 0x1500;
    SoftwareInterrupt(0x2F, &regs);
    // BX is the number of CD-ROM drives; it went in as zero and stays so when no extensions
    // answer.
    if (regs.carry || regs.bx == 0) return 0;
    regs = {};
    regs.ax = 0x150B;
    regs.cx = static_cast<WORD>(letter - 'A');
    SoftwareInterrupt(0x2F, &regs);
    // AX is passed on as it comes, so callers test for non-zero, not for 1.
    return regs.carry ? 0 : regs.ax;
}

WORD ClassifyDrive(char letter) {
    letter = UpperLetter(letter);
    switch (GetDriveType(letter - 'A')) {
        case DRIVE_REMOVABLE: return kDriveRemovable;
        case DRIVE_FIXED: return IsRamDisk(letter) ? kDriveRamDisk : kDriveFixed;
        case DRIVE_REMOTE: return IsCdRomDrive(letter) != 0 ? kDriveCdRom : kDriveNetwork;
        default: return kDriveNone;
    }
}

WORD ReadVolumeLabel(int drive, LPSTR label) {
    if (!label || drive < 0) return 1;
    char search[8];
    wsprintf(search, "%c:\\*.*", 'A' + drive);
    BYTE findBlock[DOS_FIND_BLOCK] = {};

    // DOS writes what it finds to the current transfer address, so the old one is kept here and
    // put back after the search.
    DOSREGS regs{};
    regs.ax = 0x2F00;
    SoftwareInterrupt(0x21, &regs);
    LPVOID savedSegment = regs.es;
    WORD savedOffset = regs.bx;

    regs = {};
    regs.ax = 0x1A00;
    regs.ds = findBlock;
    SoftwareInterrupt(0x21, &regs);

    // The search has its own registers, so that its carry outlives the restoring call.
    DOSREGS find{};
    find.ax = 0x4E00;
    find.cx = DOS_ATTR_VOLUME_LABEL;
    find.ds = search;
    SoftwareInterrupt(0x21, &find);

    regs = {};
    regs.ax = 0x1A00;
    regs.ds = savedSegment;
    regs.dx = savedOffset;
    SoftwareInterrupt(0x21, &regs);

    if (find.carry) return 1;
    // The name field holds 13 bytes; its terminator is within them.
    char name[14] = {};
    std::memcpy(name, findBlock + DOS_FIND_NAME, 13);
    lstrcpy(label, name);
    return 0;
}

WORD BuildDriveTable(DriveRecord** table) {
    // A drive that is not ready then fails its call instead of raising a system message box.
    UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    HGLOBAL block = 0;
    DriveRecord* records = nullptr;
    WORD count = 0;
    for (int i = 0; i < 26; ++i) {
        char letter = static_cast<char>('A' + i);
        WORD kind = ClassifyDrive(letter);
        if (kind == kDriveNone) continue;
        DWORD size = DWORD{count + 1u} * sizeof(DriveRecord);
        HGLOBAL grown = block ? GlobalReAlloc(block, size, GMEM_MOVEABLE | GMEM_ZEROINIT)
                              : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        // A failed reallocation leaves the old block valid, so block and count still agree.
        if (!grown) break;  // out of memory: the drives found so far
        block = grown;
        // Growing may move the block, so its address is taken anew for each record.
        records = static_cast<DriveRecord*>(GlobalLock(block));
        GlobalUnlock(block);
        DriveRecord& record = records[count];
        record.kind = kind;
        record.letter = static_cast<BYTE>(letter);
        if (kind == kDriveFixed) {
            char label[32] = {};
            if (ReadVolumeLabel(i, label) == 0) lstrcpy(record.label, label);
        }
        ++count;
    }
    SetErrorMode(previousMode);
    // This lock stays held for the caller until FreeDriveTable undoes it.
    if (count > 0) *table = static_cast<DriveRecord*>(GlobalLock(block));
    return count;
}

void FreeDriveTable(DriveRecord* table) {
    if (!table) return;
    HGLOBAL block = GlobalHandle(table);
    GlobalUnlock(block);
    GlobalFree(block);
}
