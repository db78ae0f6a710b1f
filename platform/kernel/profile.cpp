// The profile functions over INI files on the host, in batches: a batch
// ends when the program waits for a message, when a dialog ends, at the
// program's end and at the flush call (see FlushProfileWrites). Within a
// batch a file is looked at on the disk once, at its first call, so what a
// program reads between two waits comes from one reading of the file. A
// parsed file is kept from batch to batch while the file on disk is the same
// one (device, inode, size, modification and change times to the
// nanosecond), so a batch's reads cost one stat, and a change made by anyone
// else is seen by the next batch. File times are coarse: a file changed
// within a few seconds of being read could keep its times and size, so until
// its times are older than that its bytes are read again and compared, once
// a batch.
//
// Writes go to the parsed file at once, so that every later call sees them,
// and reach the disk in batches: a program that writes 1,000 keys in a row
// edits 1,000 lines in memory and replaces the file once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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
// Where the platform's screen savers keep the encoded password: a file that
// holds one is written for its owner alone.
constexpr const char* kPasswordSection = "ScreenSaver";
constexpr const char* kPasswordKey = "Password";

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
    const IniFile* ini;
    bool readable;
};

size_t fileReads = 0;

struct FileBytes {
    Stamp stamp;
    std::string bytes;
};

std::optional<FileBytes> ReadProfileFile(const std::string& hostPath) {
    struct stat st;
    ++fileReads;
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

bool HoldsPassword(const IniFile& ini) {
    std::optional<std::string> password = ini.value(kPasswordSection, kPasswordKey);
    return password && !password->empty();
}

class ProfileCache {
public:
    static ProfileCache& instance() {
        static ProfileCache cache;
        return cache;
    }

    // The host file of a profile file's DOS path, found once a batch: the
    // case-insensitive lookup of its name costs calls to the host.
    std::optional<std::string> hostPath(const std::string& dosPath) {
        // The drive's directory in the key: a drive mapped anew is another file.
        std::string key = dos::DriveRoot(dosPath[0]) + '\0' + dosPath;
        auto it = hostPaths_.find(key);
        if (it == hostPaths_.end()) it = hostPaths_.emplace(std::move(key), dos::HostPath(dosPath.c_str())).first;
        return it->second;
    }

    Loaded load(const std::string& hostPath) {
        auto it = entries_.find(hostPath);
        // Written here and not yet on disk, what was written is the file;
        // looked at in this batch, it is what was seen.
        if (it != entries_.end() && (it->second.pending || it->second.verified)) return {it->second.ini.get(), true};
        // A link that may have been planted is not followed, for reading
        // either: what it leads to is not this user's settings.
        if (!dos::FileBehindLinks(hostPath)) {
            entries_.erase(hostPath);
            return {&empty_, false};
        }
        struct stat st;
        if (stat(hostPath.c_str(), &st) != 0) {
            bool missing = errno == ENOENT || errno == ENOTDIR;
            entries_.erase(hostPath);
            return {&empty_, missing};
        }
        bool same = it != entries_.end() && it->second.stamp == Stamp::Of(st);
        if (same && it->second.settled()) {
            it->second.verified = true;
            return {it->second.ini.get(), true};
        }
        std::optional<FileBytes> file = ReadProfileFile(hostPath);
        if (!file) {
            entries_.erase(hostPath);
            return {&empty_, false};
        }
        if (same && file->stamp == it->second.stamp && file->bytes == it->second.ini->bytes()) {
            it->second.verifiedAt = Now();
            it->second.verified = true;
            return {it->second.ini.get(), true};
        }
        auto ini = std::make_unique<IniFile>(std::move(file->bytes));
        if (ini->encoding() == IniFile::Encoding::Mixed && warned_.insert(hostPath).second) {
            std::fprintf(stderr,
                         "petal: %s is neither UTF-8 nor Shift-JIS: each line is read as the one it is, and every "
                         "other byte stays as it is\n",
                         hostPath.c_str());
        }
        return {remember(hostPath, {file->stamp, std::move(ini), Now(), true, false, false})->second.ini.get(), true};
    }

    // Runs edit on the file as the profile functions see it. A first change
    // since the last write-out checks that the file can be written: it is
    // refused, with nothing kept, where the Windows directory cannot be made
    // or the place is read-only, and a file that does not exist yet is
    // created at once, so that every spelling of its name finds it from then
    // on. The rest wait for the batch's write-out.
    template <typename Edit>
    bool edit(const std::string& hostPath, bool inWindowsDirectory, Edit edit) {
        auto it = entries_.find(hostPath);
        if (it != entries_.end() && it->second.pending) return edit(*it->second.ini);
        Loaded loaded = load(hostPath);
        // What cannot be read cannot be rewritten without losing it.
        if (!loaded.readable) return false;
        it = entries_.find(hostPath);
        bool created = it == entries_.end();
        if (created) it = remember(hostPath, {{}, std::make_unique<IniFile>(), 0, false, false, false});
        IniFile& ini = *it->second.ini;
        uint64_t revision = ini.revision();
        if (!edit(ini)) return false;
        if (ini.revision() == revision) {
            if (created) entries_.erase(hostPath);
            return true;
        }
        if ((inWindowsDirectory && !MakeWindowsDirectory()) || !dos::CanReplaceFile(hostPath)) {
            entries_.erase(hostPath);  // read again from the disk, as it still is
            return false;
        }
        it->second.pending = true;
        it->second.inWindowsDirectory = inWindowsDirectory;
        if (!created) return true;
        bool stored = writeOut(it);
        if (stored) {
            it->second.verified = true;
            // Names looked up while it was not there kept their own spelling.
            hostPaths_.clear();
        }
        failed_.erase(hostPath);  // this call's result tells it
        return stored;
    }

    // Writes out the file's batch; false when it, or a batch of it written
    // out since the last flush of this file, did not reach the disk. The
    // file is looked at afresh at its next call.
    bool flush(const std::string& hostPath) {
        auto it = entries_.find(hostPath);
        bool stored = it == entries_.end() || !it->second.pending || writeOut(it);
        it = entries_.find(hostPath);
        if (it != entries_.end()) it->second.verified = false;
        hostPaths_.clear();
        return failed_.erase(hostPath) == 0 && stored;
    }

    void flushAll() {
        hostPaths_.clear();
        for (auto it = entries_.begin(); it != entries_.end();) {
            auto next = std::next(it);
            it->second.verified = false;
            if (it->second.pending) writeOut(it);
            it = next;
        }
    }

private:
    struct Entry {
        Stamp stamp;
        std::unique_ptr<IniFile> ini;
        int64_t verifiedAt;  // when the bytes were last known to be these
        bool verified;       // looked at in this batch
        bool pending;        // written here, not yet on disk
        bool inWindowsDirectory;

        bool settled() const {
            return stamp.modified < verifiedAt - kRacyNanoseconds && stamp.changed < verifiedAt - kRacyNanoseconds;
        }
    };
    using Entries = std::unordered_map<std::string, Entry>;

    // Replaces the file on disk with the batch. When that fails, the writes
    // of the batch are dropped, the file stays as it was, and the next flush
    // of the file says so. A file that holds a password is made its owner's
    // alone, whatever its mode was; any other keeps its mode.
    bool writeOut(Entries::iterator it) {
        Entry& entry = it->second;
        entry.pending = false;
        std::string bytes = entry.ini->bytes();
        dos::FileAccess readers = HoldsPassword(*entry.ini) ? dos::FileAccess::OwnerOnly : dos::FileAccess::AsItWas;
        struct stat st;
        bool stored = (!entry.inWindowsDirectory || MakeWindowsDirectory()) &&
                      dos::ReplaceFile(it->first, bytes, readers) && stat(it->first.c_str(), &st) == 0;
        if (!stored) {
            failed_.insert(it->first);
            entries_.erase(it);
            return false;
        }
        entry.stamp = Stamp::Of(st);
        entry.verifiedAt = Now();
        // Parsed again from what was written, so that the texts of replaced
        // lines do not pile up over a long session.
        entry.ini = std::make_unique<IniFile>(std::move(bytes));
        return true;
    }

    Entries::iterator remember(const std::string& hostPath, Entry entry) {
        if (entries_.size() >= kMaxCachedFiles && !entries_.contains(hostPath)) {
            // Nothing written may be lost with the rest.
            flushAll();
            entries_.clear();
        }
        return entries_.insert_or_assign(hostPath, std::move(entry)).first;
    }

    const IniFile empty_;
    Entries entries_;
    std::unordered_set<std::string> failed_;  // files whose batch was lost since their last flush
    std::unordered_set<std::string> warned_;  // files said to be in neither encoding
    std::unordered_map<std::string, std::optional<std::string>> hostPaths_;  // found in this batch
};

// A bare name lives in the Windows directory (drive W:).
std::optional<std::string> ProfileDosPath(LPCSTR file) {
    if (!file) return std::nullopt;
    if (dos::IsBareName(file)) return std::string{dos::kWindowsDrive, ':', '\\'} + file;
    return dos::FullPath(file);
}

std::optional<std::string> ProfileHostPath(LPCSTR file) {
    std::optional<std::string> dosPath = ProfileDosPath(file);
    return dosPath ? ProfileCache::instance().hostPath(*dosPath) : std::nullopt;
}

std::optional<std::string> ReadValue(LPCSTR section, LPCSTR key, LPCSTR file) {
    std::optional<std::string> host = section && key ? ProfileHostPath(file) : std::nullopt;
    if (!host) return std::nullopt;
    return ProfileCache::instance().load(*host).ini->value(section, key);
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
int CopyKeyList(const std::vector<std::string>& keys, LPSTR buffer, int size) {
    std::string list;
    for (const std::string& key : keys) list.append(key).push_back('\0');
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

size_t ProfileFileReads() { return fileReads; }

}  // namespace layer

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    std::optional<std::string> value = layer::ReadValue(section, key, file);
    unsigned result = 0;
    size_t digits = 0;
    for (char c : value.value_or("")) {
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
        std::optional<std::vector<std::string>> keys = layer::ProfileCache::instance().load(*host).ini->keys(section);
        return layer::CopyKeyList(keys.value_or(std::vector<std::string>{}), buffer, size);
    }
    std::optional<std::string> value = layer::ReadValue(section, key, file);
    return layer::CopyOut(value ? std::string_view(*value) : std::string_view(def ? def : ""), buffer, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    std::optional<std::string> dosPath = layer::ProfileDosPath(file);
    layer::ProfileCache& cache = layer::ProfileCache::instance();
    std::optional<std::string> host = dosPath ? cache.hostPath(*dosPath) : std::nullopt;
    if (!host) return FALSE;
    // All three null: the platform's call to write out what was written.
    if (!section && !key && !value) return cache.flush(*host) ? TRUE : FALSE;
    if (!section) return FALSE;
    bool stored = cache.edit(*host, (*dosPath)[0] == layer::dos::kWindowsDrive, [&](layer::IniFile& ini) {
        if (!key) {
            ini.removeSection(section);
        } else if (!value) {
            ini.removeKey(section, key);
        } else {
            return ini.set(section, key, value);
        }
        return true;
    });
    return stored ? TRUE : FALSE;
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return GetPrivateProfileInt(section, key, def, "WIN.INI"); }

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, def, buffer, size, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
