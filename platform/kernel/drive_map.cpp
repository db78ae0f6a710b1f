// The drive map a run starts with: the one kept in the settings, the items
// given for one run over it, and the working directory as the current drive
// and directory.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/dos_names.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"

namespace layer::dos {

namespace {

struct DriveItem {
    char letter;
    std::string dir;
    std::string label;
};

std::optional<DriveItem> ParseDriveItem(std::string_view item) {
    if (item.size() < 3 || item[1] != '=') return std::nullopt;
    std::string_view dir = item.substr(2);
    std::string_view label;
    // A label follows the last colon, and never holds a slash: a colon
    // inside the directory's names stays a name.
    if (size_t colon = dir.rfind(':');
        colon != std::string_view::npos && dir.find('/', colon) == std::string_view::npos) {
        label = dir.substr(colon + 1);
        dir = dir.substr(0, colon);
    }
    if (dir.empty()) return std::nullopt;
    return DriveItem{item[0], std::string(dir), std::string(label)};
}

// Where a host directory lies among the drives: the drive whose directory
// is the deepest above it, and the host names below that directory.
struct Place {
    char drive;
    size_t depth;
    std::string root;
    std::vector<std::string> names;
};

std::optional<Place> PlaceOf(const std::string& hostDir) {
    std::string path = host::AbsolutePath(hostDir);
    std::optional<Place> best;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string root = DriveRoot(letter);
        if (root.empty()) continue;
        root = host::AbsolutePath(root);
        if (!host::IsBelow(path, root)) continue;
        size_t depth = root == "/" ? 0 : static_cast<size_t>(std::count(root.begin(), root.end(), '/'));
        if (best && depth <= best->depth) continue;
        best = Place{letter, depth, root, {}};
        for (const std::filesystem::path& name : std::filesystem::path(path.substr(root.size())))
            if (name != "/" && !name.empty()) best->names.push_back(name.string());
    }
    return best;
}

// The place as a DOS path, each name as its directory's listing shows it,
// made the current directory. A name that cannot be shown (it needs an
// alias and its directory cannot be read) ends the path at its parent.
bool Enter(const Place& place) {
    std::string dosPath{place.drive, ':', '\\'};
    std::string hostDir = place.root;
    for (const std::string& name : place.names) {
        std::optional<std::string> shown = ShownNameIn(hostDir, name);
        if (!shown) break;
        if (dosPath.back() != '\\') dosPath += '\\';
        dosPath += *shown;
        hostDir += (hostDir.back() == '/' ? "" : "/") + name;
    }
    return SetCurrentDirectory(dosPath.c_str());
}

bool SameDirectory(const char* a, const char* b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool MapDrive(std::string_view item) {
    std::optional<DriveItem> parsed = ParseDriveItem(item);
    return parsed && SetDrive(parsed->letter, std::move(parsed->dir), std::move(parsed->label));
}

std::vector<std::string> MapDriveList(std::string_view list) {
    std::vector<std::string> refused;
    while (!list.empty()) {
        size_t end = std::min(list.find(';'), list.size());
        std::string_view item = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        if (!item.empty() && !MapDrive(item)) refused.emplace_back(item);
    }
    return refused;
}

std::vector<std::string> MapDrivesFromSettings() {
    std::vector<std::string> refused;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char key[] = {letter, '\0'};
        // Room for the longest host path, its label and a byte to tell
        // that the value was cut.
        char value[4096 + 64];
        int length = GetPrivateProfileString(kDriveMapSection, key, "", value, sizeof value, kDriveMapFile);
        if (length == 0) continue;
        std::string item = std::string{letter, '='} + cp932::ToUtf8(value);
        std::optional<DriveItem> parsed = ParseDriveItem(item);
        // U+FFFD marks bytes that are not Shift-JIS: no directory of the host.
        bool whole = static_cast<size_t>(length) + 2 < sizeof value && item.find("\xEF\xBF\xBD") == std::string::npos;
        if (parsed && whole && !parsed->dir.starts_with('/')) parsed->dir = WindowsDirectory() + '/' + parsed->dir;
        if (!parsed || !whole || !SetDrive(letter, std::move(parsed->dir), std::move(parsed->label)))
            refused.push_back(std::move(item));
    }
    return refused;
}

bool EnterHostDirectory(const std::string& hostDir) {
    std::optional<Place> place = PlaceOf(hostDir);
    return place && Enter(*place);
}

bool EnterWorkingDirectory() {
    std::error_code ec;
    std::string physical = std::filesystem::current_path(ec).string();
    std::optional<Place> place = ec ? std::nullopt : PlaceOf(physical);
    // The shell's name for it keeps the symbolic links the user went
    // through, which the drive map may name too.
    if (const char* pwd = std::getenv("PWD"); pwd && *pwd == '/' && SameDirectory(pwd, ".")) {
        std::optional<Place> logical = PlaceOf(pwd);
        if (logical && (!place || logical->depth >= place->depth)) place = std::move(logical);
    }
    return place && Enter(*place);
}

}  // namespace layer::dos
