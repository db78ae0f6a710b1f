// Directories as DOS listed them: the names a program sees (dos_names.cpp),
// and DOS's wildcards matched without regard to case.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/kernel/dos.h"
#include "platform/kernel/dos_names.h"
#include "platform/kernel/text.h"

namespace layer::dos {

namespace {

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

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (Match(name, pattern)) return true;
    // "*.*" and "NAME.*" also find a name without an extension, as DOS did.
    return text::FindChar(name, '.') == std::string_view::npos && Match(std::string(name) + '.', pattern);
}

std::vector<std::string> SplitPatterns(std::string_view patterns) {
    std::vector<std::string> split;
    while (!patterns.empty()) {
        const size_t end = text::FindChar(patterns, ';');
        const std::string_view one = text::TrimBlanks(patterns.substr(0, end));
        if (!one.empty()) split.emplace_back(one);
        patterns = end == std::string_view::npos ? std::string_view() : patterns.substr(end + 1);
    }
    if (split.empty()) split.emplace_back("*.*");
    return split;
}

std::optional<std::vector<DirectoryEntry>> ListDirectory(LPCSTR dosDir, std::string_view pattern, bool hidden) {
    std::optional<std::string> host = HostPath(dosDir);
    if (!host) return std::nullopt;
    struct stat st;
    if (stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    std::vector<DirectoryEntry> entries;
    std::optional<std::vector<HostEntry>> listing = ReadHostDirectory(*host);
    // A directory that cannot be read lists nothing, as an empty one.
    if (!listing) return entries;
    std::vector<std::string> hostNames;
    hostNames.reserve(listing->size());
    for (HostEntry& entry : *listing) hostNames.push_back(std::move(entry.name));
    std::vector<std::string> shown = ShownNames(hostNames);
    for (size_t i = 0; i < hostNames.size(); ++i) {
        if (hostNames[i][0] == '.' && !hidden) continue;
        if (!MatchesPattern(shown[i], pattern)) continue;
        unsigned char type = (*listing)[i].type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            std::string path = *host + (host->back() == '/' ? "" : "/") + hostNames[i];
            struct stat target;
            if (stat(path.c_str(), &target) != 0) continue;  // a dangling link
            type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        // DOS knew files and directories only: pipes, sockets and devices
        // are not listed.
        if (type != DT_DIR && type != DT_REG) continue;
        entries.push_back({std::move(shown[i]), type == DT_DIR});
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
