// The file-open dialog of the platform's time: a file name edit over the
// file list, the current directory above the directory list, the file-type
// box made from the caller's filter, the drive box, OK and Cancel.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"
#include "platform/user/dialog_internal.h"

namespace {

namespace dos = layer::dos;

constexpr int kNoId = -1;  // a label never asked for
// LBS_NOTIFY is what makes the lists send the selection and double-click codes that command()
// waits for.
constexpr DWORD kFileStyle = LBS_NOTIFY | LBS_SORT | LBS_DISABLENOSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kBoxStyle = CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP;

// A combo box's height counts its dropped list, so the two boxes may reach below the dialog's 134
// units: 114 + 68 is 182.
const layer::DialogItemTemplate kItems[] = {
    {kNoId, "static", "ファイル名(&N):", 6, 6, 76, 9, SS_LEFT},
    {kOpenFileName, "edit", "", 6, 16, 90, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {kOpenFiles, "listbox", "", 6, 32, 90, 68, kFileStyle},
    {kNoId, "static", "ディレクトリ(&D):", 110, 6, 92, 9, SS_LEFT},
    {kOpenDirectory, "static", "", 110, 18, 92, 9, SS_LEFT | SS_NOPREFIX},
    {kOpenDirectories, "listbox", "", 110, 32, 92, 68, kFileStyle},
    {kNoId, "static", "ファイルの種類(&T):", 6, 104, 90, 9, SS_LEFT},
    {kOpenTypes, "combobox", "", 6, 114, 90, 40, kBoxStyle},
    {kNoId, "static", "ドライブ(&V):", 110, 104, 92, 9, SS_LEFT},
    {kOpenDrives, "combobox", "", 110, 114, 92, 68, kBoxStyle},
    {IDOK, "button", "OK", 208, 6, 64, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDCANCEL, "button", "ｷｬﾝｾﾙ", 208, 24, 64, 14, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {kOpenReadOnly, "button", "読み取り専用(&R)", 208, 68, 70, 12, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
};

// Outlives the dialog, so that CommDlgExtendedError can tell a Cancel (0) from a failure after
// both have returned FALSE.
DWORD lastError = 0;

struct Filter {
    std::string description;
    std::string pattern;
};

// The caller's pairs, up to the empty description that ends them.
std::vector<Filter> ReadFilters(LPCSTR list) {
    std::vector<Filter> filters;
    // For "Bitmaps", "*.BMP" and the closing zero, the first step skips 7 + 1 bytes, the second 5
    // + 1, and the loop stops on that zero. A null list gives no filters.
    while (list && *list) {
        Filter f;
        f.description = list;
        list += f.description.size() + 1;
        f.pattern = list;
        list += f.pattern.size() + 1;
        filters.push_back(std::move(f));
        // An empty pattern may be the list's closing zero, and list now points past it, so reading
        // on could leave the caller's memory. The pair itself is kept.
        if (filters.back().pattern.empty()) break;
    }
    return filters;
}

// Whether a file is there, however long its path: the caller's buffer, not
// a DOS path's 128 bytes, limits what may be chosen.
bool IsFile(const std::string& dosPath) {
    std::optional<std::string> host = dos::HostPath(dosPath.c_str());
    std::error_code error;
    // The overload with an error code answers false where the other would throw, for instance on a
    // directory that may not be read.
    return host && std::filesystem::is_regular_file(*host, error);
}

bool HasWildcards(const std::string& s) {
    return layer::text::FindChar(s, '*') != std::string::npos || layer::text::FindChar(s, '?') != std::string::npos;
}

std::string TextOf(HWND dialog, int id) {
    char buffer[OFS_MAXPATHNAME * 2] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// Lives for one GetOpenFileName call and writes its results straight into the caller's structure.
// The lists follow two things: the current directory, which moves as the user browses, and
// pattern_. Every choice of a file ends in accept(), which either browses on or hands over to
// deliver().
class FileOpenDialog {
public:
    explicit FileOpenDialog(OPENFILENAME& ofn) : ofn_(ofn), filters_(ReadFilters(ofn.lpstrFilter)) {}

    // The dialog's answer: TRUE when a file was chosen.
    BOOL run() {
        // The template keeps only a pointer to these characters, so the string has to live until
        // the modal loop is over.
        std::string title = ofn_.lpstrTitle ? ofn_.lpstrTitle : "ファイルを開く";
        layer::DialogTemplate t{
            0, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, title.c_str(), 0, 0, 280, 134, kItems};
        // Proc finds its object through active_, which must be set before the dialog exists
        // because WM_INITDIALOG arrives inside the call. Putting the outer one back lets a dialog
        // opened during another leave that one working.
        FileOpenDialog* outer = active_;
        active_ = this;
        int result = layer::user::RunModalDialog(0, t, ofn_.hwndOwner, Proc, 0, MSGF_DIALOGBOX);
        active_ = outer;
        // IDCANCEL, deliver()'s IDABORT and a dialog that could not be made all become FALSE.
        return result == IDOK ? TRUE : FALSE;
    }

private:
    static BOOL Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        FileOpenDialog* self = active_;
        if (!self) return FALSE;
        switch (message) {
            case WM_INITDIALOG: self->init(dialog); return TRUE;
            // In the 16-bit form of WM_COMMAND the control's number is the whole of wParam and the
            // notification code is the high word of lParam.
            case WM_COMMAND: return self->command(dialog, wParam, HIWORD(lParam));
            default: return FALSE;
        }
    }

    void init(HWND dialog) {
        // Has to come before the lists are filled, since they show the current directory.
        if (ofn_.lpstrInitialDir && *ofn_.lpstrInitialDir) dos::SetCurrentDirectory(ofn_.lpstrInitialDir);
        for (const Filter& f : filters_)
            SendDlgItemMessage(dialog, kOpenTypes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
        // The caller counts from 1: with three filters, 2 gives index 1, while 0 or 4 falls back
        // to the first.
        size_t type = ofn_.nFilterIndex >= 1 && ofn_.nFilterIndex <= filters_.size() ? ofn_.nFilterIndex - 1 : 0;
        if (!filters_.empty()) {
            SendDlgItemMessage(dialog, kOpenTypes, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
            pattern_ = filters_[type].pattern;
        }
        // A hidden box still holds its check mark, so deliver() hands the caller's OFN_READONLY
        // back as it came.
        if (ofn_.Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dialog, kOpenReadOnly), SW_HIDE);
        CheckDlgButton(dialog, kOpenReadOnly, (ofn_.Flags & OFN_READONLY) ? 1 : 0);
        SendDlgItemMessage(dialog, kOpenFileName, EM_LIMITTEXT, OFS_MAXPATHNAME - 1, 0);
        bool named = ofn_.lpstrFile && *ofn_.lpstrFile;
        SetDlgItemText(dialog, kOpenFileName, named ? ofn_.lpstrFile : pattern_.c_str());
        listDirectories(dialog, "");
        listFiles(dialog);
        fillDrives(dialog);
    }

    // False when the path cannot be listed. Success also makes that directory current, which is
    // why callers run listFiles() afterwards. DlgDirList may write into its string, hence the
    // local copy.
    bool listDirectories(HWND dialog, const std::string& path) {
        std::string search = path.empty() ? "*.*" : path;
        return DlgDirList(dialog, search.data(), kOpenDirectories, kOpenDirectory, DDL_EXCLUSIVE | DDL_DIRECTORY) != 0;
    }

    // The files of the current directory that any of the patterns finds
    // ("*.BMP;*.DIB"), each once, in the list's order.
    void listFiles(HWND dialog) {
        std::vector<std::string> names;
        std::string here = dos::CurrentDirectory();
        for (const std::string& pattern : dos::SplitPatterns(pattern_)) {
            std::optional<std::vector<dos::DirectoryEntry>> entries = dos::ListDirectory(here.c_str(), pattern, false);
            if (!entries) break;
            for (dos::DirectoryEntry& entry : *entries)
                if (!entry.directory) names.push_back(std::move(entry.name));
        }
        // Names that differ only in case sort together, and the same name found
        // twice lies next to itself.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            // Without the second comparison, "A.BMP", "a.bmp" and "A.BMP" would count as equal and
            // could stay in that order, and unique() would miss the repeated name. Repeats come
            // from patterns that overlap, such as "*.BMP;A*.*".
            int order = lstrcmpi(a.c_str(), b.c_str());
            return order != 0 ? order < 0 : a < b;
        });
        names.erase(std::unique(names.begin(), names.end()), names.end());
        HWND list = GetDlgItem(dialog, kOpenFiles);
        SendMessage(list, WM_SETREDRAW, FALSE, 0);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        // A negative answer means the list box takes no more; the names already added stay.
        for (const std::string& name : names)
            if (SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())) < 0) break;
        SendMessage(list, WM_SETREDRAW, TRUE, 0);
    }

    void fillDrives(HWND dialog) {
        SendDlgItemMessage(dialog, kOpenDrives, CB_RESETCONTENT, 0, 0);
        std::string here = dos::CurrentDirectory();
        char current = here.empty() ? '\0' : here[0];
        for (int drive = 0; drive < 26; ++drive) {
            if (GetDriveType(drive) == 0) continue;
            const char row[] = {static_cast<char>('a' + drive), ':', '\0'};
            // The row's place has to come from the box, because missing drives are skipped: with
            // only a:, c: and d: present, c: is row 1 though its drive number is 2.
            LRESULT at = SendDlgItemMessage(dialog, kOpenDrives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
            if ('A' + drive == current)
                SendDlgItemMessage(dialog, kOpenDrives, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
    }

    void refresh(HWND dialog) {
        listDirectories(dialog, "");
        listFiles(dialog);
        fillDrives(dialog);
    }

    BOOL command(HWND dialog, WPARAM id, WORD code) {
        switch (id) {
            case kOpenFiles:
                if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
                    char name[OFS_MAXPATHNAME];
                    // DlgDirSelect answers FALSE for a plain file name. The name must be in the
                    // edit before the double click is acted on, since accept() reads the edit and
                    // not the list.
                    if (DlgDirSelect(dialog, name, kOpenFiles) == FALSE) SetDlgItemText(dialog, kOpenFileName, name);
                    if (code == LBN_DBLCLK) accept(dialog);
                }
                return TRUE;
            case kOpenDirectories:
                if (code == LBN_DBLCLK) enterDirectory(dialog);
                return TRUE;
            case kOpenTypes:
                if (code == CBN_SELCHANGE) {
                    LRESULT type = SendDlgItemMessage(dialog, kOpenTypes, CB_GETCURSEL, 0, 0);
                    // CB_GETCURSEL gives a negative number when nothing is selected, so the sign
                    // is tested before the cast.
                    if (type >= 0 && static_cast<size_t>(type) < filters_.size()) {
                        pattern_ = filters_[static_cast<size_t>(type)].pattern;
                        SetDlgItemText(dialog, kOpenFileName, pattern_.c_str());
                        listFiles(dialog);
                    }
                }
                return TRUE;
            case kOpenDrives:
                if (code == CBN_SELCHANGE) {
                    std::string row = TextOf(dialog, kOpenDrives);
                    if (row.size() >= 2 && !listDirectories(dialog, row.substr(0, 2)))
                        MessageBox(dialog, "ドライブの準備ができていません。", "ファイルを開く",
                                   MB_OK | MB_ICONEXCLAMATION);
                    // Done after a failure too, so that the box shows the drive that is really
                    // current and not the one that could not be opened.
                    refresh(dialog);
                }
                return TRUE;
            case IDOK: accept(dialog); return TRUE;
            case IDCANCEL:
                lastError = 0;
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            default: return FALSE;
        }
    }

    // The directory chosen in the directory list becomes the current one.
    void enterDirectory(HWND dialog) {
        char path[OFS_MAXPATHNAME];
        // Nonzero only when a directory is selected. The drive box needs no refilling, as this
        // list holds no drives.
        if (DlgDirSelect(dialog, path, kOpenDirectories)) {
            listDirectories(dialog, path);
            listFiles(dialog);
        }
    }

    void complain(HWND dialog, const char* text) {
        MessageBox(dialog, text, "ファイルを開く", MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, kOpenFileName));
    }

    // OK: a pattern lists, a directory is gone into, a file ends the dialog.
    // Enter in the directory list goes into the directory chosen there.
    void accept(HWND dialog) {
        // Enter presses the default button without moving the focus, so the focus still tells
        // where the key was struck; a click on OK moves it to the button first.
        if (GetFocus() == GetDlgItem(dialog, kOpenDirectories)) {
            enterDirectory(dialog);
            return;
        }
        std::string typed(layer::text::TrimBlanks(TextOf(dialog, kOpenFileName)));
        if (typed.empty()) return;
        if (HasWildcards(typed)) {
            // "D:\PICS\*.BMP;*.DIB": go to the directory, list by the patterns.
            size_t cut = layer::text::DirectoryEnd(typed);
            // For the example above, cut is 8, just past the last backslash. A cut of 0 is a
            // pattern alone, which lists the current directory.
            if (cut > 0 && !listDirectories(dialog, typed.substr(0, cut))) {
                complain(dialog, "パスが正しくありません。\nパスを確認してください。");
                return;
            }
            // The typed pattern replaces the filter's until another file type is chosen or another
            // pattern typed.
            pattern_ = typed.substr(cut);
            SetDlgItemText(dialog, kOpenFileName, pattern_.c_str());
            listFiles(dialog);
            fillDrives(dialog);
            return;
        }
        // The path as the lists show it, so that a name typed in another case
        // is the same picture as the one chosen from the list.
        std::optional<std::string> full = dos::ShownPath(typed.c_str());
        if (!full) return;
        // Tested before the default extension is added, so that typing the directory PICS enters
        // it and does not ask for PICS.BMP.
        if (dos::IsDirectory(full->c_str())) {
            listDirectories(dialog, *full);
            SetDlgItemText(dialog, kOpenFileName, pattern_.c_str());
            listFiles(dialog);
            fillDrives(dialog);
            return;
        }
        size_t nameAt = layer::text::DirectoryEnd(*full);
        std::string name = full->substr(nameAt);
        // Only the name is searched, so a dot in a directory does not count: "C:\A.B\PIC" still
        // gets the extension. It goes on both strings, and nameAt stays right because the path
        // grows only at its end.
        if (name.find('.') == std::string::npos && ofn_.lpstrDefExt && *ofn_.lpstrDefExt) {
            name += std::string(".") + ofn_.lpstrDefExt;
            *full += std::string(".") + ofn_.lpstrDefExt;
        }
        // The directory is checked ahead of the file, so that a wrong path is reported as such and
        // not as a missing file.
        if ((ofn_.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) &&
            !dos::IsDirectory(full->substr(0, nameAt).c_str())) {
            complain(dialog, "パスが正しくありません。\nパスを確認してください。");
            return;
        }
        if ((ofn_.Flags & OFN_FILEMUSTEXIST) && !IsFile(*full)) {
            complain(dialog, "ファイルが見つかりません。\nファイル名を確認してください。");
            return;
        }
        deliver(dialog, *full, nameAt, name);
    }

    void deliver(HWND dialog, const std::string& full, size_t nameAt, const std::string& name) {
        // The closing zero counts: a path of 20 characters needs nMaxFile to be at least 21.
        if (full.size() + 1 > ofn_.nMaxFile) {
            // The platform's way: the size needed in the buffer's first word.
            if (ofn_.nMaxFile >= 2) {
                // Low byte first: a need of 300 bytes, 0x012C, is stored as 0x2C and then 0x01. A
                // buffer of one byte is left as it was.
                ofn_.lpstrFile[0] = static_cast<char>(LOBYTE(static_cast<WORD>(full.size() + 1)));
                ofn_.lpstrFile[1] = static_cast<char>(HIBYTE(static_cast<WORD>(full.size() + 1)));
            }
            lastError = FNERR_BUFFERTOOSMALL;
            EndDialog(dialog, IDABORT);
            return;
        }
        lstrcpy(ofn_.lpstrFile, full.c_str());
        ofn_.nFileOffset = static_cast<UINT>(nameAt);
        size_t dot = name.rfind('.');
        // For "C:\PICS\A.BMP" nameAt is 8 and dot is 1, which gives 10, the B. Without a dot the
        // offset is that of the closing zero.
        ofn_.nFileExtension = static_cast<UINT>(dot == std::string::npos ? full.size() : nameAt + dot + 1);
        // Unlike the path, a title that is too long is cut. The cap keeps a huge size from turning
        // negative as an int.
        if (ofn_.lpstrFileTitle && ofn_.nMaxFileTitle > 0)
            lstrcpyn(ofn_.lpstrFileTitle, name.c_str(), static_cast<int>(std::min<DWORD>(ofn_.nMaxFileTitle, 0x7FFF)));
        if (IsDlgButtonChecked(dialog, kOpenReadOnly))
            ofn_.Flags |= OFN_READONLY;
        else
            ofn_.Flags &= ~OFN_READONLY;
        lastError = 0;
        EndDialog(dialog, IDOK);
    }

    static inline FileOpenDialog* active_ = nullptr;
    OPENFILENAME& ofn_;
    std::vector<Filter> filters_;
    // What listFiles() searches for, and what goes back into the edit after a change of directory
    // there; this value stays when the caller gives no filters.
    std::string pattern_ = "*.*";
};

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) {
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Taken before the dialog runs, as init() may already move to the caller's directory. With
    // OFN_NOCHANGEDIR it is restored after Cancel and errors as well.
    std::string before = dos::CurrentDirectory();
    BOOL chosen = FileOpenDialog(*ofn).run();
    if (ofn->Flags & OFN_NOCHANGEDIR) dos::SetCurrentDirectory(before.c_str());
    return chosen;
}

DWORD CommDlgExtendedError() { return lastError; }
