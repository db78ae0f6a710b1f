// DOS paths: drives, current directories and the mapping onto host paths.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <new>

#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/dos_names.h"
#include "platform/kernel/host_file.h"
#include "platform/kernel/text.h"

namespace layer::dos {

namespace {

constexpr size_t kDrives = 26;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A DOS path taken apart: its drive and its names below the root, with "."
// and ".." already applied.
struct DosPath {
    char drive = 'C';
    std::vector<std::string> names;
};

// Drive letters, current directories and the Windows directory: the state
// DOS and the platform keep for a program.
class Drives {
public:
    static Drives& instance() {
        static Drives drives;
        return drives;
    }

    bool map(char letter, std::string hostDir, std::string label) {
        if (!IsAsciiLetter(letter)) return false;
        char drive = text::UpperAscii(letter);
        if (drive == kWindowsDrive) return false;
        if (hostDir.empty()) label.clear();
        roots_[index(drive)] = std::move(hostDir);
        labels_[index(drive)] = std::move(label);
        return true;
    }

    std::string root(char drive) const { return drive == kWindowsDrive ? windowsDirectory() : roots_[index(drive)]; }
    std::string label(char drive) const { return labels_[index(drive)]; }

    void setWindowsDirectory(std::string hostDir) { windowsDir_ = std::move(hostDir); }

    std::string windowsDirectory() const {
        if (!windowsDir_.empty()) return windowsDir_;
        if (const char* dir = std::getenv("PETAL_WINDIR"); dir && *dir) return dir;
        // A relative XDG_CONFIG_HOME is to be ignored.
        if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
            return std::string(config) + "/petal";
        }
        return HomeDirectory() + "/.config/petal";
    }

    char currentDrive() const { return current_; }
    const std::vector<std::string>& currentNames(char drive) const { return cwd_[index(drive)]; }

    void setCurrent(const DosPath& path) {
        current_ = path.drive;
        cwd_[index(path.drive)] = path.names;
    }

private:
    Drives() { roots_[index('C')] = "/"; }

    static size_t index(char drive) { return static_cast<size_t>(drive - 'A'); }

    static std::string HomeDirectory() {
        if (const char* home = std::getenv("HOME"); home && *home) return home;
        const passwd* pw = getpwuid(getuid());
        return pw && pw->pw_dir ? pw->pw_dir : "/";
    }

    std::array<std::string, kDrives> roots_;
    std::array<std::string, kDrives> labels_;
    std::array<std::vector<std::string>, kDrives> cwd_;
    char current_ = 'C';
    std::string windowsDir_;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::optional<DosPath> Parse(LPCSTR path) {
    if (!path) return std::nullopt;
    std::string_view rest(path);
    Drives& drives = Drives::instance();
    DosPath parsed;
    parsed.drive = drives.currentDrive();
    if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':') {
        parsed.drive = text::UpperAscii(rest[0]);
        rest.remove_prefix(2);
    }
    if (rest.empty() || !IsSeparator(rest[0])) parsed.names = drives.currentNames(parsed.drive);
    while (!rest.empty()) {
        // '\\' is also a trail byte ("表" is 95 5C): split outside
        // double-byte characters only.
        size_t end = std::min(text::FindChar(rest, '\\'), text::FindChar(rest, '/'));
        std::string_view name = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // Never above the root.
            if (!parsed.names.empty()) parsed.names.pop_back();
            continue;
        }
        parsed.names.emplace_back(name);
    }
    return parsed;
}

std::string Format(const DosPath& path) {
    std::string s{path.drive, ':', '\\'};
    for (size_t i = 0; i < path.names.size(); ++i) {
        if (i > 0) s += '\\';
        s += path.names[i];
    }
    return s;
}

std::string Join(const std::string& dir, const std::string& name) {
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + '/' + name;
}

// The entry of dir that the DOS name names (utf8 is its host form): the
// host name spelt so, else the first (in byte order) that differs only in
// ASCII case, else the one shown under that alias; else name as given (a
// file yet to be made).
std::string FindEntry(const std::string& dir, std::string_view name, const std::string& utf8) {
    std::string exact = Join(dir, utf8);
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0) return exact;
    std::optional<std::vector<HostEntry>> entries = ReadHostDirectory(dir);
    if (!entries) return exact;
    std::string best;
    for (const HostEntry& entry : *entries)
        if (text::SameHostNameNoCase(entry.name, utf8) && (best.empty() || entry.name < best)) best = entry.name;
    if (best.empty() && HasAliasForm(name)) best = AliasedHostName(*entries, name).value_or("");
    return best.empty() ? exact : Join(dir, best);
}

// Each name that is there as the directory listings show it, so that a path
// reads as DOS kept it ("D:\PICS\A.BMP"), whatever was typed; from the
// first name that is not there on, the names stay as given.
void SpellAsShown(DosPath& path) {
    std::string host = Drives::instance().root(path.drive);
    if (host.empty()) return;
    for (std::string& name : path.names) {
        std::string dir = host;
        host = FindEntry(dir, name, cp932::ToUtf8(name));
        struct stat st;
        if (lstat(host.c_str(), &st) != 0) return;
        if (std::optional<std::string> shown = ShownNameIn(dir, host.substr(host.rfind('/') + 1))) name = *shown;
    }
}

}  // namespace

bool SetDrive(char letter, std::string hostDir, std::string label) {
    return Drives::instance().map(letter, std::move(hostDir), std::move(label));
}

std::string DriveRoot(char letter) {
    if (!IsAsciiLetter(letter)) return {};
    return Drives::instance().root(text::UpperAscii(letter));
}

std::string DriveLabel(char letter) {
    if (!IsAsciiLetter(letter)) return {};
    char drive = text::UpperAscii(letter);
    return drive == kWindowsDrive ? std::string() : Drives::instance().label(drive);
}

void SetWindowsDirectory(std::string hostDir) { Drives::instance().setWindowsDirectory(std::move(hostDir)); }

std::string WindowsDirectory() { return Drives::instance().windowsDirectory(); }

bool SetCurrentDirectory(LPCSTR dosPath) {
    std::optional<DosPath> parsed = Parse(dosPath);
    if (!parsed || !IsDirectory(dosPath)) return false;
    SpellAsShown(*parsed);
    Drives::instance().setCurrent(*parsed);
    return true;
}

bool IsDirectory(LPCSTR dosPath) {
    std::optional<std::string> host = HostPath(dosPath);
    struct stat st;
    return host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentDirectory() {
    Drives& drives = Drives::instance();
    return Format({drives.currentDrive(), drives.currentNames(drives.currentDrive())});
}

bool IsBareName(LPCSTR path) {
    if (!path) return false;
    std::string_view s(path);
    if (s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == ':') return false;
    return text::FindChar(s, '\\') == std::string_view::npos && text::FindChar(s, '/') == std::string_view::npos;
}

std::optional<std::string> FullPath(LPCSTR dosPath) {
    std::optional<DosPath> parsed = Parse(dosPath);
    if (!parsed) return std::nullopt;
    return Format(*parsed);
}

std::optional<std::string> ShownPath(LPCSTR dosPath) {
    std::optional<DosPath> parsed = Parse(dosPath);
    if (!parsed) return std::nullopt;
    SpellAsShown(*parsed);
    return Format(*parsed);
}

std::optional<std::string> HostPath(LPCSTR dosPath) {
    std::optional<DosPath> parsed = Parse(dosPath);
    if (!parsed) return std::nullopt;
    std::string host = Drives::instance().root(parsed->drive);
    if (host.empty()) return std::nullopt;
    for (const std::string& name : parsed->names) {
        std::string utf8 = cp932::ToUtf8(name);
        // U+FFFD marks bytes that are not Shift-JIS: such a name would
        // alias every other broken name.
        if (utf8.find("\xEF\xBF\xBD") != std::string::npos) return std::nullopt;
        host = FindEntry(host, name, utf8);
    }
    return host;
}

std::optional<host::RegularFile> OpenFileToRead(LPCSTR dosPath, size_t maxBytes) {
    std::optional<std::string> host = HostPath(dosPath);
    if (!host) return std::nullopt;
    std::optional<host::RegularFile> file = host::OpenRegularFile(*host);
    if (!file || static_cast<uint64_t>(file->st.st_size) > maxBytes) return std::nullopt;
    return file;
}

}  // namespace layer::dos
