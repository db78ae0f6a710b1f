// What kind of drive a letter is, told by the host: the mount that holds the
// letter's directory (from the mount table), the kernel's removable flag of
// its device and the labels udev lists. Only a local directory is ever
// looked at itself; the media of a removable, network or CD-ROM drive are
// not touched.
#include <limits.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/host_path.h"

namespace layer::dos {

namespace {

struct Mount {
    std::string point;   // where it is mounted, unescaped
    std::string device;  // "major:minor"
    std::string type;    // the file-system type
    std::string source;  // the mounted device or share
};

HostFactSources& Sources() {
    static HostFactSources sources;
    return sources;
}

constexpr std::array kNetworkTypes = {
    "nfs",         "nfs4",      "cifs",           "smb3",        "smbfs",          "ncpfs",      "afs",
    "9p",          "ceph",      "glusterfs",      "lustre",      "davfs",          "fuse.sshfs", "sshfs",
    "fuse.rclone", "fuse.s3fs", "fuse.glusterfs", "fuse.davfs2", "fuse.curlftpfs",
};
constexpr std::array kCdRomTypes = {"iso9660", "udf"};
constexpr std::array kRamTypes = {"tmpfs", "ramfs"};

template <size_t N>
bool OneOf(const std::string& type, const std::array<const char*, N>& types) {
    for (const char* t : types)
        if (type == t) return true;
    return false;
}

// The mount table escapes blanks, tabs, line breaks and backslashes in
// paths as three octal digits.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<Mount> ReadMounts() {
    std::vector<Mount> mounts;
    std::ifstream in(Sources().mountInfo);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root point options [optional...] - type source super
        std::istringstream fields(line);
        std::string id, parent, device, root, point, options, field;
        if (!(fields >> id >> parent >> device >> root >> point >> options)) continue;
        while (fields >> field && field != "-") {}
        Mount mount{Unescape(point), device, {}, {}};
        if (field != "-" || !(fields >> mount.type)) continue;
        fields >> mount.source;
        mount.source = Unescape(mount.source);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

// The mount that holds path: the longest mount point above it, the later
// of two on the same point (it hides the earlier).
std::optional<Mount> MountOf(const std::string& path, const std::vector<Mount>& mounts) {
    const Mount* best = nullptr;
    for (const Mount& mount : mounts)
        if (host::IsBelow(path, mount.point) && (!best || mount.point.size() >= best->point.size())) best = &mount;
    if (!best) return std::nullopt;
    return *best;
}

std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The kernel marks a removable disk; a partition inherits the flag of the
// disk it lies on.
bool DeviceIsRemovable(const std::string& device) {
    std::error_code ec;
    std::filesystem::path dir =
        std::filesystem::canonical(std::filesystem::path(Sources().sysfs) / "dev/block" / device, ec);
    if (ec) return false;
    for (const std::filesystem::path& candidate : {dir, dir.parent_path()}) {
        std::string flag = ReadLine((candidate / "removable").string());
        if (!flag.empty()) return flag == "1";
    }
    return false;
}

// udev writes unsafe bytes of a label as "\xHH".
std::string DecodeLabel(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
            continue;
        }
        out += name[i];
    }
    return out;
}

// The label udev lists for the mount's device; the device node is only
// resolved, never opened.
std::string LabelOf(const Mount& mount) {
    std::error_code ec;
    std::filesystem::path device = std::filesystem::canonical(mount.source, ec);
    if (ec) return {};
    for (const auto& entry : std::filesystem::directory_iterator(Sources().labels, ec)) {
        std::error_code entryError;
        if (std::filesystem::canonical(entry.path(), entryError) == device && !entryError)
            return DecodeLabel(entry.path().filename().string());
    }
    return {};
}

MediaKind KindOf(const std::string& path, const std::optional<Mount>& mount) {
    if (mount && OneOf(mount->type, kCdRomTypes)) return MediaKind::CdRom;
    if (mount && OneOf(mount->type, kNetworkTypes)) return MediaKind::Network;
    // A drive below /media stays removable with no medium in it, as a
    // floppy drive without its disk did.
    if (host::IsBelow(path, "/media") || host::IsBelow(path, "/run/media")) return MediaKind::Removable;
    if (mount && DeviceIsRemovable(mount->device)) return MediaKind::Removable;
    return mount && OneOf(mount->type, kRamTypes) ? MediaKind::RamDisk : MediaKind::Fixed;
}

}  // namespace

HostFactSources SetHostFactSources(HostFactSources sources) {
    HostFactSources previous = Sources();
    Sources() = std::move(sources);
    return previous;
}

DriveFacts FactsOfDrive(char letter) {
    std::string root = DriveRoot(letter);
    if (root.empty()) return {};
    std::vector<Mount> mounts = ReadMounts();
    // Classified by the names as given first, so that a drive on a network
    // or a removable medium is told without a look at it.
    std::string path = host::AbsolutePath(root);
    std::optional<Mount> mount = MountOf(path, mounts);
    MediaKind kind = KindOf(path, mount);
    if (kind == MediaKind::Fixed || kind == MediaKind::RamDisk) {
        // A local directory: its real place decides (a symbolic link may
        // lead onto another mount), and it has to be there.
        char real[PATH_MAX];
        struct stat st;
        if (!realpath(path.c_str(), real) || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
        path = real;
        mount = MountOf(path, mounts);
        kind = KindOf(path, mount);
    }
    DriveFacts facts{kind, cp932::FromUtf8(DriveLabel(letter))};
    if (facts.label.empty() && mount && (kind == MediaKind::Fixed || kind == MediaKind::RamDisk))
        facts.label = cp932::FromUtf8(LabelOf(*mount));
    return facts;
}

}  // namespace layer::dos
