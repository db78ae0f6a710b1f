// The DOS services a program of the platform called by software interrupt,
// answered from what the host tells about each drive (see drive_facts.cpp):
// drive parameter blocks, the disk transfer address, the volume label and
// the CD-ROM extensions. No drive's media is read here.
#include <array>
#include <cstring>

#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"

namespace {

using layer::dos::MediaKind;

constexpr WORD kInvalidFunction = 1;
constexpr WORD kNoMoreFiles = 18;
constexpr size_t kDriveParameterBlock = 33;

// The memory DOS keeps for a program: its default transfer area (the
// program segment prefix's, at 80h), where the transfer area now is, and a
// parameter block per drive.
class DosState {
public:
    static DosState& instance() {
        static DosState state;
        return state;
    }

    BYTE* transferArea() const { return transferArea_; }
    void setTransferArea(BYTE* area) { transferArea_ = area ? area : defaultArea_.data(); }
    BYTE* parameterBlock(int drive) { return parameterBlocks_[static_cast<size_t>(drive)].data(); }

private:
    DosState() : transferArea_(defaultArea_.data()) {}

    std::array<BYTE, 128> defaultArea_{};
    BYTE* transferArea_;
    std::array<std::array<BYTE, kDriveParameterBlock>, 26> parameterBlocks_{};
};

MediaKind KindOf(int drive) { return layer::dos::FactsOfDrive(static_cast<char>('A' + drive)).kind; }

int CurrentDrive() { return layer::dos::CurrentDirectory()[0] - 'A'; }

void PutWord(BYTE* p, WORD value) {
    p[0] = LOBYTE(value);
    p[1] = HIBYTE(value);
}

// 21h/32h. Redirected drives (network, CD-ROM) have no parameter block.
void GetDriveParameterBlock(DOSREGS* regs) {
    int drive = LOBYTE(regs->dx) == 0 ? CurrentDrive() : LOBYTE(regs->dx) - 1;
    MediaKind kind = drive >= 0 && drive < 26 ? KindOf(drive) : MediaKind::None;
    if (kind == MediaKind::None || kind == MediaKind::Network || kind == MediaKind::CdRom) {
        regs->ax = static_cast<WORD>((regs->ax & 0xFF00) | 0xFF);
        return;
    }
    BYTE* dpb = DosState::instance().parameterBlock(drive);
    std::memset(dpb, 0, kDriveParameterBlock);
    dpb[0] = static_cast<BYTE>(drive);
    PutWord(dpb + 2, 512);  // bytes per sector
    dpb[4] = 7;             // sectors per cluster - 1
    dpb[5] = 3;             // its shift
    PutWord(dpb + 6, 1);    // reserved sectors
    dpb[DOS_DPB_FAT_COUNT] = kind == MediaKind::RamDisk ? 1 : 2;
    PutWord(dpb + 9, 512);                                   // root directory entries
    dpb[0x16] = kind == MediaKind::Removable ? 0xF0 : 0xF8;  // media descriptor
    dpb[0x17] = 0xFF;                                        // not yet accessed: nothing was read
    regs->ax &= 0xFF00;
    regs->ds = dpb;
    regs->bx = 0;
}

// A label as DOS kept it: eleven bytes of a directory entry, shown as a
// name with the dot after the eighth. Letters are upper case, the bytes DOS
// refused in a label become '_', and no double-byte character is cut.
std::string DosLabel(const std::string& label) {
    std::string name;
    for (size_t i = 0; i < label.size();) {
        size_t length = layer::text::CharLength(label, i);
        if (length == 1) {
            char c = layer::text::UpperAscii(label[i]);
            name += std::strchr("*?/\\|.,;:+=<>[]\"", c) || static_cast<unsigned char>(c) < 0x20 ? '_' : c;
        } else {
            name.append(label, i, length);
        }
        i += length;
    }
    size_t stem = layer::text::FitText(name, 8);
    std::string extension = name.substr(stem);
    extension.resize(layer::text::FitText(extension, 3));
    name.resize(stem);
    while (!extension.empty() && extension.back() == ' ') extension.pop_back();
    if (extension.empty())
        while (!name.empty() && name.back() == ' ') name.pop_back();
    return extension.empty() ? name : name + '.' + extension;
}

// 21h/4Eh with the volume-label attribute: the search names the drive.
void FindFirst(DOSREGS* regs) {
    const char* path = regs->ds ? static_cast<const char*>(regs->ds) + regs->dx : nullptr;
    if (!path || !(LOBYTE(regs->cx) & DOS_ATTR_VOLUME_LABEL)) {
        regs->carry = TRUE;
        regs->ax = kInvalidFunction;
        return;
    }
    bool named = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
    char letter = named ? layer::text::UpperAscii(path[0]) : static_cast<char>('A' + CurrentDrive());
    layer::dos::DriveFacts facts = layer::dos::FactsOfDrive(letter);
    std::string label = DosLabel(facts.label);
    if (facts.kind == MediaKind::None || label.empty()) {
        regs->carry = TRUE;
        regs->ax = kNoMoreFiles;
        return;
    }
    BYTE* block = DosState::instance().transferArea();
    std::memset(block, 0, DOS_FIND_BLOCK);
    block[DOS_FIND_ATTRIBUTE] = DOS_ATTR_VOLUME_LABEL;
    std::memcpy(block + DOS_FIND_NAME, label.c_str(), label.size() + 1);
    regs->carry = FALSE;
    regs->ax = 0;
}

void Dos(DOSREGS* regs) {
    DosState& state = DosState::instance();
    regs->carry = FALSE;
    switch (HIBYTE(regs->ax)) {
        case 0x1A: state.setTransferArea(regs->ds ? static_cast<BYTE*>(regs->ds) + regs->dx : nullptr); break;
        case 0x2F:
            regs->es = state.transferArea();
            regs->bx = 0;
            break;
        case 0x32: GetDriveParameterBlock(regs); break;
        case 0x4E: FindFirst(regs); break;
        default:
            regs->carry = TRUE;
            regs->ax = kInvalidFunction;
            break;
    }
}

// The CD-ROM extensions claim every letter on an ISO 9660 or UDF mount.
void Multiplex(DOSREGS* regs) {
    if (regs->ax == 0x1500) {
        WORD count = 0, first = 0;
        for (int drive = 0; drive < 26; ++drive) {
            if (KindOf(drive) != MediaKind::CdRom) continue;
            if (count++ == 0) first = static_cast<WORD>(drive);
        }
        regs->bx = count;
        regs->cx = first;
        regs->carry = FALSE;
    } else if (regs->ax == 0x150B) {
        regs->ax = regs->cx < 26 && KindOf(regs->cx) == MediaKind::CdRom ? 0xFFFF : 0;
        regs->bx = 0xADAD;
        regs->carry = FALSE;
    }
}

}  // namespace

void SoftwareInterrupt(BYTE number, DOSREGS* regs) {
    if (!regs) return;
    if (number == 0x21) Dos(regs);
    if (number == 0x2F) Multiplex(regs);
}

UINT GetDriveType(int drive) {
    if (drive < 0 || drive >= 26) return 0;
    switch (KindOf(drive)) {
        case MediaKind::None: return 0;
        case MediaKind::Fixed:
        case MediaKind::RamDisk: return DRIVE_FIXED;
        case MediaKind::Removable: return DRIVE_REMOVABLE;
        case MediaKind::Network:
        case MediaKind::CdRom: return DRIVE_REMOTE;
    }
    return 0;
}
