// Files, the Windows directory and the error mode.
#include <sys/stat.h>

#include <cstring>

#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"

namespace {

bool IsDirectory(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The directory part of a full DOS path ("C:\PICS\A.BMP" -> "C:\PICS").
std::string DosDirectory(const std::string& fullPath) {
    std::string parent = fullPath + "\\..";
    return layer::dos::FullPath(parent.c_str()).value_or(fullPath);
}

// An existing file named by a full DOS path short enough for szPathName
// (127 bytes of text).
bool Found(const std::string& full, OFSTRUCT* of) {
    if (full.size() >= sizeof of->szPathName) return false;
    std::optional<std::string> host = layer::dos::HostPath(full.c_str());
    if (!host || !IsRegularFile(*host)) return false;
    std::memcpy(of->szPathName, full.c_str(), full.size() + 1);
    of->fFixedDisk = 1;
    return true;
}

UINT errorMode = 0;

}  // namespace

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* of, UINT style) {
    if (!of) return HFILE_ERROR;
    std::memset(of, 0, sizeof *of);
    of->cBytes = sizeof *of;
    if (!(style & OF_EXIST)) {
        of->nErrCode = DOSERR_ACCESS_DENIED;
        return HFILE_ERROR;
    }
    std::optional<std::string> full = layer::dos::FullPath(fileName);
    if (!full) {
        of->nErrCode = DOSERR_FILE_NOT_FOUND;
        return HFILE_ERROR;
    }
    // As on the platform, a bare name is also looked for in the Windows
    // directory (where an installation's sample sounds lie).
    if (Found(*full, of) ||
        (layer::dos::IsBareName(fileName) && Found(std::string{layer::dos::kWindowsDrive, ':', '\\'} + fileName, of))) {
        return 1;
    }
    std::optional<std::string> dir = layer::dos::HostPath(DosDirectory(*full).c_str());
    of->nErrCode = dir && IsDirectory(*dir) ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
    return HFILE_ERROR;
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    const char name[] = {layer::dos::kWindowsDrive, ':', '\\', '\0'};
    UINT length = sizeof name - 1;
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, name, sizeof name);
    return length;
}

UINT SetErrorMode(UINT mode) {
    UINT previous = errorMode;
    errorMode = mode;
    return previous;
}
