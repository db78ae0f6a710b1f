// DOS paths on the host. The program's paths are DOS paths in Shift-JIS
// ("C:\PICS\A.BMP"); the layer maps each drive letter to a host directory,
// finds every name without regard to ASCII case and hands the host a UTF-8
// path. By default C: is "/". W: is always the Windows directory: the
// directory of the bare INI file names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/host_file.h"
#include "platform/types.h"

namespace layer::dos {

constexpr char kWindowsDrive = 'W';

// Maps drive letter (either case) to a host directory, with the volume
// label the drive shows (UTF-8; empty: the file system's own label). An
// empty hostDir removes the drive. False for a letter that is not A-Z, and
// for W:.
bool SetDrive(char letter, std::string hostDir, std::string label = {});

// One item of a drive map as PETAL_DRIVES and petal-sim --drive give it:
// "D=/home/me/pictures", or with a label "D=/home/me/pictures:HOLIDAY".
// False, mapping nothing, when it is not of that form.
bool MapDrive(std::string_view item);
// Items separated by semicolons, as PETAL_DRIVES gives them; returns those
// that could not be mapped.
std::vector<std::string> MapDriveList(std::string_view list);

// The drive map kept in the settings, which every run reads: section
// [petal] of CONTROL.INI in the Windows directory, one key for each letter
// with an item's value ("D=/home/me/pictures:HOLIDAY"), in the file's
// encoding. A relative directory lies in the Windows directory. Returns the
// items (in UTF-8) that could not be mapped.
constexpr char kDriveMapFile[] = "CONTROL.INI";
constexpr char kDriveMapSection[] = "petal";
std::vector<std::string> MapDrivesFromSettings();

// Makes the drive whose directory is the deepest above the host directory
// the current drive, and the host directory, each name on the way as its
// listing shows it, that drive's current directory. False, with nothing
// changed, when no drive holds it.
bool EnterHostDirectory(const std::string& hostDir);
// The same for the working directory, by the name the shell gave it ($PWD,
// when that is the working directory) or by its real one, whichever lies on
// the deeper drive.
bool EnterWorkingDirectory();

// The host directory (empty when unmapped) and the label a letter was given.
std::string DriveRoot(char letter);
std::string DriveLabel(char letter);

// The Windows directory (host path): set here, else $PETAL_WINDIR, else
// $XDG_CONFIG_HOME/petal, else ~/.config/petal. An empty hostDir goes back
// to the environment.
void SetWindowsDirectory(std::string hostDir);
std::string WindowsDirectory();

// Makes dosPath, an existing directory, the current directory and its drive
// the current drive. Each drive keeps its own current directory, as DOS did.
bool SetCurrentDirectory(LPCSTR dosPath);
// "C:\PICS"; "C:\" at the root.
std::string CurrentDirectory();

// Whether a DOS path names an existing directory.
bool IsDirectory(LPCSTR dosPath);

// A host name (UTF-8) as the program spells it: a valid short name in upper
// case ("A.BMP"), any other name as it is, in Shift-JIS. Nothing for a name
// the program's paths cannot hold as it is: one without an exact Shift-JIS
// form, with a byte the paths read as a separator or a wildcard (\ : * ?),
// a comma (which ends a path in the settings), a control character, or more
// than the 124 bytes a path can give a name.
std::optional<std::string> SpeltName(std::string_view hostName);

// The names a directory of these host names shows, one for each: its spelt
// name, or else an alias made as the platform's file systems made a long
// name's short one: what Shift-JIS cannot spell left out (a Latin letter
// with marks kept as its letter), blanks and dots dropped, upper case, the
// first six bytes, "~N" and the first three of the extension
// ("Café de Flore.bmp" is "CAFEDE~1.BMP"). N counts up in the byte order of
// the names that would share an alias and skips every name the directory
// shows, so the same names always give the same aliases, listed in any
// order.
std::vector<std::string> ShownNames(const std::vector<std::string>& hostNames);

// DOS's wildcards, "*" and "?", letters in either case; "*.*" also finds a
// name without a dot.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The patterns of a list parted by semicolons ("*.BMP; *.DIB"), blanks
// around each trimmed and empty ones left out; none is "*.*".
std::vector<std::string> SplitPatterns(std::string_view patterns);

// One entry of a directory as DOS listed it: files and directories only.
struct DirectoryEntry {
    std::string name;  // the shown name
    bool directory = false;
};
// The entries of a directory whose shown names match the pattern, sorted
// without regard to case, hidden (dot) names only when asked; nothing when
// the directory is not there, none when it cannot be read.
std::optional<std::vector<DirectoryEntry>> ListDirectory(LPCSTR dosDir, std::string_view pattern, bool hidden);

// True for a name without drive and without any backslash or slash.
bool IsBareName(LPCSTR path);

// The full DOS form: drive letter in upper case, backslashes, "." and ".."
// resolved against the current directory, never above the drive's root.
// Nothing for a null path.
std::optional<std::string> FullPath(LPCSTR dosPath);
// The full DOS form with each name that is there spelt as the directory
// listings show it ("D:\PICS\A.BMP" for "d:\pics\a.bmp"); names that are
// not there keep the spelling given.
std::optional<std::string> ShownPath(LPCSTR dosPath);

// The host path of a DOS path: nothing when its drive is not mapped or a name
// is not Shift-JIS. Names that exist on the host are found without regard to
// ASCII case, an alias as the name it stands for; the rest keep the spelling
// given.
std::optional<std::string> HostPath(LPCSTR dosPath);

// What the host tells about the drive behind a letter, from the mount that
// holds its directory. Removable, network and CD-ROM drives are classified
// from the mount table and the kernel's device attributes alone: their media
// are never read, so an absent disc or a dead server cannot block.
enum class MediaKind {
    None,       // not mapped, or a local directory that is missing
    Fixed,      // a local file system
    RamDisk,    // a local file system kept in memory (tmpfs, ramfs)
    Removable,  // below /media or /run/media, or a device the kernel marks removable
    Network,    // NFS, CIFS, SSHFS and the like
    CdRom,      // ISO 9660 or UDF
};

struct DriveFacts {
    MediaKind kind = MediaKind::None;
    // Shift-JIS, as the user or the file system named the volume; empty
    // when it has no label.
    std::string label;
};

DriveFacts FactsOfDrive(char letter);

// Where the facts come from; tests point these at fixtures.
struct HostFactSources {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysfs = "/sys";
    std::string labels = "/dev/disk/by-label";
};
// Returns the previous sources.
HostFactSources SetHostFactSources(HostFactSources sources);

// Opens a regular file of at most maxBytes for reading; nothing when it is
// missing, unreadable, not a regular file or larger.
std::optional<host::RegularFile> OpenFileToRead(LPCSTR dosPath, size_t maxBytes);

// The file that hostPath stands for: itself, or the final target of the
// symbolic links it is, whether that target exists yet or not. Nothing for a
// loop of links, or for a link that belongs neither to the user nor to the
// owner of the directory it is in (the kernel's protected_symlinks rule,
// kept whatever the host's setting): such a file is neither read nor
// written.
std::optional<std::string> FileBehindLinks(std::string hostPath);

// Who may read a replaced file: whoever could before, or its owner alone.
enum class FileAccess { AsItWas, OwnerOnly };

// Replaces the host file with bytes atomically: a temporary file in the same
// directory, written and synced, renamed over the file, the directory synced.
// An existing file keeps its owner, and its mode unless readers makes it its
// owner's alone (0600); a new one is its owner's alone. A symbolic link stays
// a link: its final target is replaced, or created when it does not exist
// yet (see FileBehindLinks). A read-only file is not replaced. On failure
// nothing changes. Temporary files left by writers that were killed are
// removed; those of writers still at work never are.
bool ReplaceFile(const std::string& hostPath, std::string_view bytes, FileAccess readers);
// Whether ReplaceFile may succeed: the place is a folder we may write in, and
// the file (or the target of the link it is) is missing or a regular file we
// may write. Only the write itself knows of a full disk.
bool CanReplaceFile(const std::string& hostPath);

// For tests that stop a writer half-way: called between the steps of
// ReplaceFile. Returns the previous hook.
enum class WriteStep { TempWritten, Synced, Renamed };
using WriteStepHook = void (*)(WriteStep step);
WriteStepHook SetWriteStepHook(WriteStepHook hook);

}  // namespace layer::dos
