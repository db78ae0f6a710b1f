// The profile functions over INI files on the host. A parsed file is kept
// and used again while the file on disk is the same one (device, inode,
// size, modification and change times), so a long run of reads costs a stat
// each, and a change made by anyone else is still seen by the next call.
// File times are coarse: a file changed within a few seconds of being read
// could keep its times and size, so until its times are older than that its
// bytes are read again and compared.
//
// Writes go to the parsed file at once, so that every later call sees them,
// and reach the disk in batches (see FlushProfileWrites): a program that
// writes 1,000 keys in a row replaces the file once, not 1,000 times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/kernel/dos.h"
#include "platform/kernel/host_file.h"
#include "platform/kernel/ini_file.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/profile.h"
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

class ProfileCache {
public:
    static ProfileCache& instance() {
        static ProfileCache cache;
        return cache;
    }

    Loaded load(const std::string& hostPath) {
        auto it = entries_.find(hostPath);
        // Written here and not yet on disk: what was written is the file.
        if (it != entries_.end() && it->second.pending) return {it->second.ini, true};
        struct stat st;
        if (stat(hostPath.c_str(), &st) != 0) {
            bool missing = errno == ENOENT || errno == ENOTDIR;
            entries_.erase(hostPath);
            return {empty_, missing};
        }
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
        auto ini = std::make_shared<IniFile>(std::move(file->bytes));
        remember(hostPath, {file->stamp, ini, now, false, false});
        return {ini, true};
    }

    // The file as written since the last write-out, to edit in place; null
    // when nothing is waiting. No reader keeps the file past its call.
    IniFile* pending(const std::string& hostPath) {
        auto it = entries_.find(hostPath);
        return it != entries_.end() && it->second.pending ? it->second.ini.get() : nullptr;
    }

    // Takes the edited file as the file, to be written out with the batch.
    // False, with nothing kept, when it plainly cannot be written: the
    // Windows directory cannot be made, or the place is read-only. A file that
    // does not exist yet is created at once, so that every spelling of its
    // name finds it from then on.
    bool keep(const std::string& hostPath, bool inWindowsDirectory, std::shared_ptr<IniFile> ini) {
        if (inWindowsDirectory && !MakeWindowsDirectory()) return false;
        if (!dos::CanReplaceFile(hostPath)) return false;
        struct stat st;
        bool created = stat(hostPath.c_str(), &st) != 0;
        remember(hostPath, {{}, std::move(ini), 0, true, inWindowsDirectory});
        ++pendingFiles_;
        if (!created) return true;
        bool stored = writeOut(entries_.find(hostPath));
        failed_.erase(hostPath);  // this call's result tells it
        return stored;
    }

    // Writes out the file's batch; false when it, or a batch of it written
    // out since the last flush of this file, did not reach the disk.
    bool flush(const std::string& hostPath) {
        auto it = entries_.find(hostPath);
        bool stored = it == entries_.end() || !it->second.pending || writeOut(it);
        return failed_.erase(hostPath) == 0 && stored;
    }

    void flushAll() {
        if (pendingFiles_ == 0) return;
        for (auto it = entries_.begin(); it != entries_.end();) {
            auto next = std::next(it);
            if (it->second.pending) writeOut(it);
            it = next;
        }
    }

private:
    struct Entry {
        Stamp stamp;
        std::shared_ptr<IniFile> ini;
        int64_t verifiedAt;  // when the bytes were last known to be these
        bool pending;        // written here, not yet on disk
        bool inWindowsDirectory;

        bool settled() const {
            return stamp.modified < verifiedAt - kRacyNanoseconds && stamp.changed < verifiedAt - kRacyNanoseconds;
        }
    };
    using Entries = std::unordered_map<std::string, Entry>;

    // Replaces the file on disk with the batch. When that fails, the writes
    // of the batch are dropped, the file stays as it was, and the next flush
    // of the file says so.
    bool writeOut(Entries::iterator it) {
        --pendingFiles_;
        Entry& entry = it->second;
        entry.pending = false;
        struct stat st;
        bool stored = (!entry.inWindowsDirectory || MakeWindowsDirectory()) &&
                      dos::ReplaceFile(it->first, entry.ini->bytes()) && stat(it->first.c_str(), &st) == 0;
        if (!stored) {
            failed_.insert(it->first);
            entries_.erase(it);
            return false;
        }
        entry.stamp = Stamp::Of(st);
        entry.verifiedAt = Now();
        return true;
    }

    void remember(const std::string& hostPath, Entry entry) {
        if (entries_.size() >= kMaxCachedFiles && !entries_.contains(hostPath)) {
            // Nothing written may be lost with the rest.
            flushAll();
            entries_.clear();
        }
        entries_.insert_or_assign(hostPath, std::move(entry));
    }

    std::shared_ptr<const IniFile> empty_ = std::make_shared<const IniFile>();
    Entries entries_;
    size_t pendingFiles_ = 0;
    std::unordered_set<std::string> failed_;  // files whose batch was lost since their last flush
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

}  // namespace

void FlushProfileWrites() { ProfileCache::instance().flushAll(); }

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

namespace {

void Edit(layer::IniFile& ini, LPCSTR section, LPCSTR key, LPCSTR value, bool* stored) {
    if (!key) {
        ini.removeSection(section);
    } else if (!value) {
        ini.removeKey(section, key);
    } else {
        *stored = ini.set(section, key, value);
    }
}

}  // namespace

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    std::optional<std::string> dosPath = layer::ProfileDosPath(file);
    std::optional<std::string> host = dosPath ? layer::dos::HostPath(dosPath->c_str()) : std::nullopt;
    if (!host) return FALSE;
    layer::ProfileCache& cache = layer::ProfileCache::instance();
    // All three null: the platform's call to write out what was written.
    if (!section && !key && !value) return cache.flush(*host) ? TRUE : FALSE;
    if (!section) return FALSE;
    bool stored = true;
    if (layer::IniFile* pending = cache.pending(*host)) {
        Edit(*pending, section, key, value, &stored);
        return stored ? TRUE : FALSE;
    }
    layer::Loaded loaded = cache.load(*host);
    // What cannot be read cannot be rewritten without losing it.
    if (!loaded.readable) return FALSE;
    auto edited = std::make_shared<layer::IniFile>(loaded.ini->bytes());
    Edit(*edited, section, key, value, &stored);
    if (!stored) return FALSE;
    if (edited->bytes() == loaded.ini->bytes()) return TRUE;
    return cache.keep(*host, (*dosPath)[0] == layer::dos::kWindowsDrive, std::move(edited)) ? TRUE : FALSE;
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return GetPrivateProfileInt(section, key, def, "WIN.INI"); }

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, def, buffer, size, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
