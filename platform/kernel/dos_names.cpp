// The names a program sees for host names. A name the program can spell
// stays as it is (a short name in upper case, as DOS kept it); any other gets
// a short alias, as the platform's own file systems gave long names a short
// one ("Café de Flore.bmp" shows as "CAFEDE~1.BMP"), and a path that names
// the alias reaches the file behind it.
#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/dos_names.h"
#include "platform/kernel/text.h"

namespace layer::dos {

namespace {

// The longest name a path of the program can hold: 127 bytes less a
// drive's "D:\".
constexpr size_t kMaxNameBytes = 124;

// Each Latin letter with marks from U+00C0 to U+017F as its letter, as the
// platform's best-fit tables wrote them in a code page without it; '.' for
// those that are no letter with marks (Æ, ß, ×).
constexpr std::string_view kLatinLetters =
    "AAAAAA.CEEEEIIII.NOOOOO..UUUUY..AAAAAA.CEEEEIIII.NOOOOO..UUUUY.Y"
    "AAAAAACCCCCCCCDD..EEEEEEEEEEGGGGGGGGHH..IIIIIIIII...JJKK.LLLLLL."
    "...NNNNNN...OOOOOO..RRRRRRSSSSSSSSTTTT..UUUUUUUUUUUUWWYYYZZZZZZ.";
static_assert(kLatinLetters.size() == 0x180 - 0xC0);

// The single-byte characters DOS allowed in a short name besides letters
// and digits.
bool IsNameByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 0xA1 && c <= 0xDF) ||
           std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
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

// Bytes the program's paths cannot hold in a name: the separators and
// wildcards of DOS paths, the comma that ends a path in the settings, and
// control characters (a line break would end a line of the settings).
bool IsUnspellableByte(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '\\' || c == ':' || c == '*' || c == '?' || c == ',';
}

size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF5) return 4;
    return 1;
}

// What an alias keeps of a host name, in upper case: the characters a short
// name allows that Shift-JIS has, and a Latin letter with marks as its
// letter. Blanks, dots and everything else are left out.
std::string AliasCharacters(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        std::string_view character = utf8.substr(i, std::min(Utf8Length(lead), utf8.size() - i));
        i += character.size();
        if (lead < 0x80) {
            char upper = text::UpperAscii(static_cast<char>(lead));
            if (IsNameByte(static_cast<unsigned char>(upper))) out += upper;
            continue;
        }
        if (character.size() == 2 && (character[1] & 0xC0) == 0x80) {
            size_t code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(character[1]) & 0x3Fu);
            if (code >= 0xC0 && code < 0x180 && kLatinLetters[code - 0xC0] != '.') {
                out += kLatinLetters[code - 0xC0];
                continue;
            }
        }
        std::optional<std::string> sjis = cp932::FromUtf8Exactly(character);
        if (sjis && (sjis->size() == 2 || (sjis->size() == 1 && IsNameByte(static_cast<unsigned char>((*sjis)[0])))))
            out += *sjis;
    }
    return out;
}

// What an alias is made of: what it keeps of the name before the last dot
// (cut to leave room for its number), and the first three bytes after it.
struct AliasBasis {
    std::string stem;
    std::string extension;
};

AliasBasis BasisOf(std::string_view hostName) {
    // Leading dots start no extension.
    hostName.remove_prefix(std::min(hostName.find_first_not_of('.'), hostName.size()));
    size_t dot = hostName.rfind('.');
    AliasBasis basis{AliasCharacters(hostName.substr(0, dot)),
                     dot == std::string_view::npos ? std::string() : AliasCharacters(hostName.substr(dot + 1))};
    basis.extension.resize(text::FitText(basis.extension, 3));
    // Nothing left of the stem: an underscore stands for what was there.
    if (basis.stem.empty()) basis.stem = "_";
    return basis;
}

// "CAFEDE~1.BMP": the stem cut so that it and "~N" fill at most eight bytes.
std::string Alias(const AliasBasis& basis, unsigned n) {
    std::string tail = "~" + std::to_string(n);
    std::string alias = basis.stem.substr(0, text::FitText(basis.stem, 8 - std::min<size_t>(tail.size(), 8))) + tail;
    if (!basis.extension.empty()) alias += "." + basis.extension;
    return alias;
}

std::vector<std::string> NamesOf(const std::vector<HostEntry>& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const HostEntry& entry : entries) names.push_back(entry.name);
    return names;
}

}  // namespace

std::optional<std::string> SpeltName(std::string_view hostName) {
    std::optional<std::string> sjis = cp932::FromUtf8Exactly(hostName);
    if (!sjis || sjis->empty() || sjis->size() > kMaxNameBytes) return std::nullopt;
    for (size_t i = 0; i < sjis->size();) {
        size_t length = text::CharLength(*sjis, i);
        if (length == 1 && IsUnspellableByte(static_cast<unsigned char>((*sjis)[i]))) return std::nullopt;
        i += length;
    }
    if (!IsShortName(*sjis)) return sjis;
    // DOS kept short names in upper case; a trail byte may look like a
    // letter and stays as it is.
    for (size_t i = 0; i < sjis->size(); i += text::CharLength(*sjis, i)) (*sjis)[i] = text::UpperAscii((*sjis)[i]);
    return sjis;
}

std::vector<std::string> ShownNames(const std::vector<std::string>& hostNames) {
    std::vector<std::string> shown(hostNames.size());
    std::vector<size_t> unspelt;
    for (size_t i = 0; i < hostNames.size(); ++i) {
        if (std::optional<std::string> spelt = SpeltName(hostNames[i])) {
            shown[i] = std::move(*spelt);
        } else {
            unspelt.push_back(i);
        }
    }
    if (unspelt.empty()) return shown;
    std::unordered_set<std::string> taken;  // in FoldCase form
    for (size_t i = 0; i < hostNames.size(); ++i)
        if (!shown[i].empty()) taken.insert(text::FoldCase(shown[i]));
    // Numbered in the order of the names themselves, never in the order the
    // host happens to list them, so the same names always show alike.
    std::sort(unspelt.begin(), unspelt.end(), [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
    // The next number to try for each alias's first six bytes and
    // extension, which are all its aliases depend on: those below it are
    // taken.
    std::unordered_map<std::string, unsigned> next;
    for (size_t i : unspelt) {
        AliasBasis basis = BasisOf(hostNames[i]);
        std::string key = basis.stem.substr(0, text::FitText(basis.stem, 6)) + '.' + basis.extension;
        unsigned& n = next.try_emplace(std::move(key), 1).first->second;
        for (;; ++n) {
            std::string alias = Alias(basis, n);
            if (taken.insert(text::FoldCase(alias)).second) {
                shown[i] = std::move(alias);
                break;
            }
        }
    }
    return shown;
}

std::optional<std::vector<HostEntry>> ReadHostDirectory(const std::string& hostDir) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(hostDir.c_str()), closedir);
    if (!listing) return std::nullopt;
    std::vector<HostEntry> entries;
    while (const dirent* entry = readdir(listing.get())) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
    }
    return entries;
}

bool HasAliasForm(std::string_view sjisName) {
    if (!IsShortName(sjisName)) return false;
    std::string_view stem = sjisName.substr(0, text::FindChar(sjisName, '.'));
    size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9') --digits;
    return digits < stem.size() && digits > 0 && stem[digits - 1] == '~';
}

std::optional<std::string> AliasedHostName(const std::vector<HostEntry>& entries, std::string_view sjisName) {
    std::vector<std::string> names = NamesOf(entries);
    std::vector<std::string> shown = ShownNames(names);
    for (size_t i = 0; i < names.size(); ++i)
        if (text::CompareNoCase(shown[i], sjisName) == 0) return names[i];
    return std::nullopt;
}

std::optional<std::string> ShownNameIn(const std::string& hostDir, const std::string& hostName) {
    if (std::optional<std::string> spelt = SpeltName(hostName)) return spelt;
    std::optional<std::vector<HostEntry>> entries = ReadHostDirectory(hostDir);
    if (!entries) return std::nullopt;
    std::vector<std::string> names = NamesOf(*entries);
    std::vector<std::string> shown = ShownNames(names);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == hostName) return shown[i];
    return std::nullopt;
}

}  // namespace layer::dos
