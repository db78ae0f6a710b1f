// The profile functions over INI files on the host. A parsed file is kept
// and used again while the file on disk is the same one (device, inode,
// size, modification and change times), so a long run of reads costs a stat
// each, and a change made by anyone else is still seen by the next call.
// File times are coarse: a file changed within a few seconds of being read
// could keep its times and size, so until its times are older than that its
// bytes are read again and compared.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "platform/kernel/dos.h"
#include "platform/kernel/host_file.h"
#include "platform/kernel/ini_file.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"

namespace layer {

namespace {

// Far beyond any INI file a program writes; a larger file is not read into
// memory (and so never rewritten).
constexpr size_t kMaxProfileBytes = 16 << 20;
// The program uses one or two files; a handful more is a plain bound.
constexpr size_t kMaxCachedFiles = 16;
// Covers the coarsest file times in use (2 s on FAT) and the lag of the
// kernel's coarse clock.
constexpr int64_t kRacyNanoseconds = 3'000'000'000;

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

int64_t Now() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return Nanoseconds(t);
}

struct Stamp {
    dev_t device;
    ino_t inode;
    off_t size;
    int64_t modified;
    int64_t changed;

    static Stamp Of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    }
    bool operator==(const Stamp&) const = default;
};

// A profile file as read: missing files read as empty; a file that exists
// but cannot be read also reads as empty, yet must never be overwritten.
struct Loaded {
    std::shared_ptr<const IniFile> ini;
    bool readable;
};

struct FileBytes {
    Stamp stamp;
    std::string bytes;
};

std::optional<FileBytes> ReadProfileFile(const std::string& hostPath) {
    struct stat st;
    std::optional<std::string> bytes = host::ReadRegularFile(hostPath, kMaxProfileBytes, &st);
    if (!bytes) return std::nullopt;
    return FileBytes{Stamp::Of(st), std::move(*bytes)};
}

class ProfileCache {
public:
    static ProfileCache& instance() {
        static ProfileCache cache;
        return cache;
    }

    Loaded load(const std::string& hostPath) {
        struct stat st;
        if (stat(hostPath.c_str(), &st) != 0) {
            bool missing = errno == ENOENT || errno == ENOTDIR;
            entries_.erase(hostPath);
            return {empty_, missing};
        }
        auto it = entries_.find(hostPath);
        bool same = it != entries_.end() && it->second.stamp == Stamp::Of(st);
        int64_t now = Now();
        if (same && it->second.settled()) return {it->second.ini, true};
        std::optional<FileBytes> file = ReadProfileFile(hostPath);
        if (!file) {
            entries_.erase(hostPath);
            return {empty_, false};
        }
        if (same && file->stamp == it->second.stamp && file->bytes == it->second.ini->bytes()) {
            it->second.verifiedAt = now;
            return {it->second.ini, true};
        }
        auto ini = std::make_shared<const IniFile>(std::move(file->bytes));
        remember(hostPath, {file->stamp, ini, now});
        return {ini, true};
    }

    // After our own write: the new bytes are what is on disk.
    void update(const std::string& hostPath, std::shared_ptr<const IniFile> ini) {
        entries_.erase(hostPath);
        int64_t now = Now();
        struct stat st;
        if (stat(hostPath.c_str(), &st) == 0) remember(hostPath, {Stamp::Of(st), std::move(ini), now});
    }

    void forget(const std::string& hostPath) { entries_.erase(hostPath); }

private:
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const IniFile> ini;
        int64_t verifiedAt;  // when the bytes were last known to be these

        bool settled() const {
            return stamp.modified < verifiedAt - kRacyNanoseconds && stamp.changed < verifiedAt - kRacyNanoseconds;
        }
    };

    void remember(const std::string& hostPath, Entry entry) {
        if (entries_.size() >= kMaxCachedFiles) entries_.clear();
        entries_.insert_or_assign(hostPath, std::move(entry));
    }

    std::shared_ptr<const IniFile> empty_ = std::make_shared<const IniFile>();
    std::unordered_map<std::string, Entry> entries_;
};

// A bare name lives in the Windows directory (drive W:).
std::optional<std::string> ProfileDosPath(LPCSTR file) {
    if (!file) return std::nullopt;
    if (dos::IsBareName(file)) return std::string{dos::kWindowsDrive, ':', '\\'} + file;
    return dos::FullPath(file);
}

std::optional<std::string> ProfileHostPath(LPCSTR file) {
    std::optional<std::string> dosPath = ProfileDosPath(file);
    return dosPath ? dos::HostPath(dosPath->c_str()) : std::nullopt;
}

// A value as read, with the parsed file it points into.
struct Found {
    Loaded file;
    std::optional<std::string_view> value;
};

Found ReadValue(LPCSTR section, LPCSTR key, LPCSTR file) {
    std::optional<std::string> host = section && key ? ProfileHostPath(file) : std::nullopt;
    if (!host) return {};
    Found found{ProfileCache::instance().load(*host), std::nullopt};
    found.value = found.file.ini->value(section, key);
    return found;
}

// Copies text into buffer as the profile functions do: at most size - 1
// bytes, never half a character, always terminated.
int CopyOut(std::string_view text, LPSTR buffer, int size) {
    size_t n = text::FitText(text, static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// The key names, each terminated, then one more terminator. When they do
// not all fit the list is cut and still ends in two zeros, and the result is
// size - 2, as on the platform.
int CopyKeyList(const std::vector<std::string_view>& keys, LPSTR buffer, int size) {
    std::string list;
    for (std::string_view key : keys) list.append(key).push_back('\0');
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    size_t room = static_cast<size_t>(size) - 2;
    size_t n = text::FitText(list, room);
    std::memcpy(buffer, list.data(), n);
    buffer[n] = '\0';
    buffer[n + 1] = '\0';
    return static_cast<int>(n);
}

// Makes the Windows directory and any folder above it that is missing,
// readable by the user only: the settings in it hold the encoded password.
bool MakeWindowsDirectory() {
    std::string dir = dos::WindowsDirectory();
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string part = dir.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes the edited file in place of the old one. A symbolic link (a
// settings file kept elsewhere) stays a link: its target is replaced.
bool Store(const std::string& hostPath, bool inWindowsDirectory, std::shared_ptr<const IniFile> ini) {
    if (inWindowsDirectory && !MakeWindowsDirectory()) return false;
    if (!dos::ReplaceFile(hostPath, ini->bytes())) {
        ProfileCache::instance().forget(hostPath);
        return false;
    }
    ProfileCache::instance().update(hostPath, std::move(ini));
    return true;
}

}  // namespace

}  // namespace layer

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    layer::Found found = layer::ReadValue(section, key, file);
    unsigned result = 0;
    size_t digits = 0;
    for (char c : found.value.value_or("")) {
        if (c < '0' || c > '9') break;
        // The result is a 16-bit UINT: more digits wrap.
        result = (result * 10 + static_cast<unsigned>(c - '0')) & 0xFFFF;
        ++digits;
    }
    return static_cast<UINT>(digits > 0 ? result : static_cast<unsigned>(def));
}

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size, LPCSTR file) {
    if (!buffer || size <= 0) return 0;
    if (!key) {
        std::optional<std::string> host = section ? layer::ProfileHostPath(file) : std::nullopt;
        if (!host) return layer::CopyKeyList({}, buffer, size);
        layer::Loaded loaded = layer::ProfileCache::instance().load(*host);
        std::optional<std::vector<std::string_view>> keys = loaded.ini->keys(section);
        return layer::CopyKeyList(keys ? *keys : std::vector<std::string_view>{}, buffer, size);
    }
    layer::Found found = layer::ReadValue(section, key, file);
    return layer::CopyOut(found.value.value_or(def ? def : ""), buffer, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    std::optional<std::string> dosPath = layer::ProfileDosPath(file);
    std::optional<std::string> host = dosPath ? layer::dos::HostPath(dosPath->c_str()) : std::nullopt;
    if (!section || !host) return FALSE;
    layer::Loaded loaded = layer::ProfileCache::instance().load(*host);
    // What cannot be read cannot be rewritten without losing it.
    if (!loaded.readable) return FALSE;
    auto edited = std::make_shared<layer::IniFile>(loaded.ini->bytes());
    if (!key) {
        edited->removeSection(section);
    } else if (!value) {
        edited->removeKey(section, key);
    } else if (!edited->set(section, key, value)) {
        return FALSE;
    }
    if (edited->bytes() == loaded.ini->bytes()) return TRUE;
    return layer::Store(*host, (*dosPath)[0] == layer::dos::kWindowsDrive, std::move(edited)) ? TRUE : FALSE;
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return GetPrivateProfileInt(section, key, def, "WIN.INI"); }

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, def, buffer, size, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
