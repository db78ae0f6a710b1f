// Choosing a picture's file with the common file-open dialog.
#include <cstring>

#include "config/picture_list.h"
#include "engine/engine.h"
#include "platform/commdlg/commdlg.h"
#include "resources/resource_ids.h"

namespace {

constexpr int kFilterBytes = 256;
constexpr int kFileBytes = 256;

}  // namespace

WORD ChoosePictureFile(HWND owner, LPSTR path) {
    char filter[kFilterBytes] = {};
    int length = LoadString(GetWindowWord(owner, GWW_HINSTANCE), kStrFileFilter, filter, kFilterBytes);
    if (length <= 0) return 1;
    // The text's last character separates its pairs; each becomes a zero,
    // the list then ends in two.
    char separator = filter[length - 1];
    for (int i = 0; i < length; i += IsDBCSLeadByte(static_cast<BYTE>(filter[i])) ? 2 : 1)
        if (filter[i] == separator) filter[i] = '\0';

    // Here the structure holds pointers of the host's width: its size is
    // the structure's own, not the platform's 72 bytes.
    auto* ofn = static_cast<OPENFILENAME*>(EngineAlloc(sizeof(OPENFILENAME)));
    if (!ofn) return 1;
    std::memset(ofn, 0, sizeof *ofn);
    char file[kFileBytes] = "";
    char title[kFileBytes] = "";
    ofn->lStructSize = sizeof(OPENFILENAME);
    ofn->hwndOwner = owner;
    ofn->lpstrFilter = filter;
    ofn->nFilterIndex = 1;
    ofn->lpstrFile = file;
    ofn->nMaxFile = sizeof file;
    ofn->lpstrFileTitle = title;
    ofn->nMaxFileTitle = sizeof title;
    ofn->lpstrTitle = "ビットマップ変更";
    ofn->Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    BOOL chosen = GetOpenFileName(ofn);
    EngineFree(ofn);
    if (!chosen) {
        // The dialog ends on a path its buffer cannot hold; the user is told
        // why, rather than seeing the choice come to nothing.
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) MessageBox(owner, kPathTooLong, kCaption, MB_OK);
        return 1;
    }
    lstrcpyn(path, file, kChosenPathBytes);
    return 0;
}
