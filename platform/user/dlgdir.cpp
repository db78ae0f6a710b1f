// The dialog-directory functions: a list box filled with the files,
// directories and drives of the current directory, a static showing where
// that is, and the list's selection read back as a path to go to.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/dos.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"
#include "platform/user/user.h"

namespace {

namespace dos = layer::dos;

bool HasWildcards(std::string_view s) {
    return layer::text::FindChar(s, '*') != std::string_view::npos ||
           layer::text::FindChar(s, '?') != std::string_view::npos;
}

// The rows for the current directory, as the attribute bits ask. Patterns
// parted by semicolons ("*.JPG;*.PNG") list what any of them finds, once.
std::vector<std::string> Rows(std::string_view patterns, UINT type) {
    std::vector<std::string> rows;
    std::string here = dos::CurrentDirectory();
    for (const std::string& pattern : dos::SplitPatterns(patterns)) {
        std::optional<std::vector<dos::DirectoryEntry>> entries =
            dos::ListDirectory(here.c_str(), pattern, (type & DDL_HIDDEN) != 0);
        if (!entries) continue;
        for (const dos::DirectoryEntry& entry : *entries) {
            if (entry.directory ? (type & DDL_DIRECTORY) != 0 : !(type & DDL_EXCLUSIVE))
                rows.push_back(entry.directory ? "[" + entry.name + "]" : entry.name);
        }
    }
    // Above the root there is nothing to go up to.
    if ((type & DDL_DIRECTORY) && here.size() > 3) rows.push_back("[..]");
    if (type & DDL_DRIVES) {
        for (int drive = 0; drive < 26; ++drive)
            if (GetDriveType(drive) != 0) rows.push_back({'[', '-', static_cast<char>('a' + drive), '-', ']'});
    }
    // In the order a sorted list keeps, so that each row goes to its end; a
    // row that two patterns found lies next to itself.
    std::sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
        const int order = lstrcmpi(a.c_str(), b.c_str());
        return order != 0 ? order < 0 : a < b;
    });
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

int DlgDirList(HWND dialog, LPSTR pathPattern, int listId, int staticId, UINT type) {
    std::string text = pathPattern ? pathPattern : "";
    size_t cut = layer::text::DirectoryEnd(text);
    std::string directory = text.substr(0, cut);
    std::string pattern = text.substr(cut);
    // A last name that is a directory is gone into, to list all of it.
    if (!pattern.empty() && !HasWildcards(pattern) && dos::IsDirectory(text.c_str())) {
        directory = text;
        pattern.clear();
    }
    if (pattern.empty()) pattern = "*.*";
    if (!directory.empty() && !dos::SetCurrentDirectory(directory.c_str())) return FALSE;
    // The caller's text keeps its file-name part, as on the platform, but
    // never grows past what the caller's buffer held.
    if (pathPattern && pattern.size() <= text.size()) lstrcpy(pathPattern, pattern.c_str());

    if (HWND list = listId ? GetDlgItem(dialog, listId) : 0) {
        SendMessage(list, WM_SETREDRAW, FALSE, 0);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        for (const std::string& row : Rows(pattern, type))
            if (SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str())) < 0) break;
        SendMessage(list, WM_SETREDRAW, TRUE, 0);
    }
    if (staticId) {
        std::string here = dos::CurrentDirectory();
        AnsiLower(here.data());
        SetDlgItemText(dialog, staticId, here.c_str());
    }
    return TRUE;
}

BOOL DlgDirSelect(HWND dialog, LPSTR path, int listId) {
    HWND list = GetDlgItem(dialog, listId);
    if (!list || !path) return FALSE;
    LRESULT selection = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (selection < 0) return FALSE;
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(selection), 0);
    if (length < 0) return FALSE;
    std::string row(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(row.data()));
    row.resize(static_cast<size_t>(length));
    std::string chosen = row;
    // A row in brackets is a place; a name that merely ends in a double-byte
    // character whose trail byte reads as ']' ("[A云") is a file.
    bool place = row.size() >= 2 && row.front() == '[' && *AnsiPrev(row.c_str(), row.c_str() + row.size()) == ']';
    if (place && row.size() == 5 && row[1] == '-' && row[3] == '-')
        chosen = {row[2], ':'};  // a drive
    else if (place)
        chosen = row.substr(1, row.size() - 2) + "\\";  // a directory
    // The caller's buffer holds a path: 128 bytes.
    lstrcpyn(path, chosen.c_str(), OFS_MAXPATHNAME);
    return place ? TRUE : FALSE;
}
