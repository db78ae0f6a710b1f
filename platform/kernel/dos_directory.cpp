// Directories as DOS listed them: the names a program sees, and DOS's
// wildcards matched without regard to case.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/text.h"

namespace layer::dos {

namespace {

// The single-byte characters DOS allowed in a file name besides letters and
// digits.
bool IsNameByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c >= 0xA1 && c <= 0xDF) || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// 1 to 8 characters, then optionally a dot and 1 to 3; double-byte
// characters whole.
bool IsShortName(std::string_view sjis) {
    size_t dot = text::FindChar(sjis, '.');
    std::string_view stem = sjis.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : sjis.substr(dot + 1);
    if (stem.empty() || stem.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string_view::npos && extension.empty()) return false;
    for (std::string_view part : {stem, extension}) {
        for (size_t i = 0; i < part.size();) {
            size_t length = text::CharLength(part, i);
            if (length == 1 && !IsNameByte(static_cast<unsigned char>(part[i]))) return false;
            if (length == 2 && !cp932::IsLeadByte(static_cast<unsigned char>(part[i]))) return false;
            i += length;
        }
    }
    return true;
}

// DOS's wildcards: "*" any run, "?" any one character, letters in either
// case, double-byte characters whole.
bool Match(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        for (size_t i = 0;; i += text::CharLength(name, i)) {
            if (Match(name.substr(i), pattern.substr(1))) return true;
            if (i >= name.size()) return false;
        }
    }
    if (name.empty()) return false;
    size_t nameLength = text::CharLength(name, 0);
    size_t patternLength = text::CharLength(pattern, 0);
    if (pattern[0] == '?') return Match(name.substr(nameLength), pattern.substr(1));
    if (nameLength != patternLength) return false;
    bool same = nameLength == 1 ? text::FoldAscii(name[0]) == text::FoldAscii(pattern[0])
                                : name.substr(0, 2) == pattern.substr(0, 2);
    return same && Match(name.substr(nameLength), pattern.substr(patternLength));
}

}  // namespace

std::string ShownName(std::string_view hostName) {
    // ASCII reads the same in both; only other names need converting.
    bool ascii = std::all_of(hostName.begin(), hostName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string sjis = ascii ? std::string(hostName) : cp932::FromUtf8(hostName);
    // A name without a Shift-JIS form, or with a byte the paths would take
    // for a separator, could not be opened by what it shows.
    if ((!ascii && cp932::ToUtf8(sjis) != hostName) || text::FindChar(sjis, '\\') != std::string::npos) return {};
    if (!IsShortName(sjis)) return sjis;
    // DOS kept short names in upper case; a trail byte may look like a
    // letter and stays as it is.
    std::string upper;
    for (size_t i = 0; i < sjis.size();) {
        size_t length = text::CharLength(sjis, i);
        upper += length == 1 ? std::string(1, text::UpperAscii(sjis[i])) : sjis.substr(i, length);
        i += length;
    }
    return upper;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (Match(name, pattern)) return true;
    // "*.*" and "NAME.*" also find a name without an extension, as DOS did.
    return text::FindChar(name, '.') == std::string_view::npos && Match(std::string(name) + '.', pattern);
}

std::optional<std::vector<DirectoryEntry>> ListDirectory(LPCSTR dosDir, std::string_view pattern, bool hidden) {
    std::optional<std::string> host = HostPath(dosDir);
    if (!host) return std::nullopt;
    struct stat st;
    if (stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    std::vector<DirectoryEntry> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(host->c_str()), closedir);
    // A directory that cannot be read lists nothing, as an empty one.
    if (!listing) return entries;
    while (const dirent* entry = readdir(listing.get())) {
        std::string_view hostName = entry->d_name;
        if (hostName == "." || hostName == "..") continue;
        if (hostName[0] == '.' && !hidden) continue;
        std::string name = ShownName(hostName);
        if (name.empty() || !MatchesPattern(name, pattern)) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            std::string path = *host + (host->back() == '/' ? "" : "/") + std::string(hostName);
            struct stat target;
            if (stat(path.c_str(), &target) != 0) continue;  // a dangling link
            type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        // DOS knew files and directories only: pipes, sockets and devices
        // are not listed.
        if (type != DT_DIR && type != DT_REG) continue;
        bool directory = type == DT_DIR;
        entries.push_back({std::move(name), directory});
    }
    // Names that differ only in case show once, as the one a path finds.
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        int order = text::CompareNoCase(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name == b.name; }),
                  entries.end());
    return entries;
}

}  // namespace layer::dos
