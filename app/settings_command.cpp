// The settings commands run the program's settings store as the dialogs do:
// the settings read with ReadSettings, the picture list written with
// WritePictureList, the music list added to with AppendMusicEntry. Paths on
// the command line are host paths, turned into the DOS paths the lists hold
// through the drive map; what is printed is UTF-8. Nothing is written until
// every path given was found, so a command that fails for a path changes
// nothing.
#include "app/settings_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "config/config.h"
#include "platform/crt.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/dos.h"
#include "platform/kernel/dos_names.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/text.h"
#include "platform/loader.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "slideshow/slideshow.h"

namespace petal {

namespace {

namespace dos = layer::dos;
namespace cp932 = layer::cp932;

constexpr int kPathBytes = sizeof(PictureEntry::path);
// What the music list's readers take of an entry (MusicEntry).
constexpr size_t kMusicFileBytes = sizeof(MusicEntry::file) - 1;
constexpr size_t kMusicNameBytes = sizeof(MusicEntry::name) - 1;

// The effects' names in English, in the order of their ids.
constexpr const char* kEffectAliases[kEffectCount] = {"blind", "wink", "staircase", "scroll", "standard"};

// Module state: the command and the arguments after it, kept for the
// program's entry, which runs it.
struct SettingsCommandState {
    std::string command;
    std::vector<std::string> arguments;
};
SettingsCommandState SettingsCommand;

void Say(const std::string& what) { std::fprintf(stderr, "petal: %s\n", what.c_str()); }

int Fail(const std::string& why) {
    Say(why);
    return 1;
}

std::string Utf8(std::string_view sjis) { return cp932::ToUtf8(sjis); }

// An effect by its display name or its English name (in any case).
std::optional<EffectId> EffectNamed(const std::string& name) {
    for (EffectId id = kEffectBlindWipe; id <= kEffectStandard; ++id) {
        std::string_view alias = kEffectAliases[id - kEffectBlindWipe];
        bool aliasMatches = name.size() == alias.size();
        for (size_t i = 0; aliasMatches && i < name.size(); ++i)
            aliasMatches = std::tolower(static_cast<unsigned char>(name[i])) == alias[i];
        if (aliasMatches || name == Utf8(EffectName(id))) return id;
    }
    return std::nullopt;
}

std::string EffectChoices() {
    std::string choices;
    for (EffectId id = kEffectBlindWipe; id <= kEffectStandard; ++id)
        choices +=
            (choices.empty() ? "" : ", ") + Utf8(EffectName(id)) + " (" + kEffectAliases[id - kEffectBlindWipe] + ')';
    return choices;
}

// A row of the picture list as the picture list dialog numbers it: "001",
// the path and the effect, parted by tabs.
std::string PictureRow(unsigned number, const PictureEntry& entry) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03u", number);
    return std::string(digits) + '\t' + Utf8(StoredPicturePath(&entry)) + '\t' + Utf8(EffectName(entry.effect));
}

std::string SettingsFile() { return dos::WindowsDirectory() + '/' + EngineStrings.iniFile; }

int NotWritten() { return Fail("cannot write " + SettingsFile() + "; nothing changed"); }

// A host path given on the command line, absolute: a relative one lies in
// the working directory by the name the shell gave it, as the drive map
// sees the working directory.
std::string AbsoluteHostPath(const std::string& given) {
    const char* pwd = std::getenv("PWD");
    struct stat here, shell;
    bool pwdIsHere = pwd && *pwd == '/' && stat(".", &here) == 0 && stat(pwd, &shell) == 0 &&
                     here.st_dev == shell.st_dev && here.st_ino == shell.st_ino;
    std::filesystem::path path(given);
    if (path.is_relative() && pwdIsHere) path = std::filesystem::path(pwd) / path;
    return layer::host::AbsolutePath(path.string());
}

bool SameFile(const std::optional<std::string>& a, const std::string& b) {
    struct stat sa, sb;
    return a && stat(a->c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A DOS directory and a name in it; a root ("D:\") is the only directory
// the drives spell with a backslash at its end.
std::string Join(const std::string& dosDir, const std::string& name) {
    return dosDir.size() == 3 ? dosDir + name : dosDir + '\\' + name;
}

// The DOS path of a host directory or file: on the drive whose directory is
// the deepest above it, each name as the directory listings show it (an
// alias for a name Shift-JIS cannot spell). Nothing when no drive holds it,
// or the DOS path would open another file (a name that differs from
// another's only in case).
std::optional<std::string> DosPathOf(const std::string& hostPath, bool directory) {
    std::filesystem::path path(hostPath);
    std::string hostDir = directory ? hostPath : path.parent_path().string();
    if (!dos::EnterHostDirectory(hostDir)) return std::nullopt;
    std::string dosPath = dos::CurrentDirectory();
    if (!directory) {
        std::optional<std::string> name = dos::ShownNameIn(hostDir, path.filename().string());
        if (!name) return std::nullopt;
        dosPath = Join(dosPath, *name);
    }
    if (!SameFile(dos::HostPath(dosPath.c_str()), hostPath)) return std::nullopt;
    return dosPath;
}

// A name the add-pictures dialog lists under one of its picture types.
bool IsPictureName(const std::string& name) {
    for (int type = 0; type < kPictureFileTypes; ++type) {
        char patterns[kFileTypeBytes];
        CopyTypePattern(kFileTypes[type], patterns, sizeof patterns);
        for (const std::string& pattern : dos::SplitPatterns(patterns))
            if (dos::MatchesPattern(name, pattern)) return true;
    }
    return false;
}

std::string PictureTypes() {
    std::string types;
    for (int type = 0; type < kPictureFileTypes; ++type) {
        char patterns[kFileTypeBytes];
        CopyTypePattern(kFileTypes[type], patterns, sizeof patterns);
        types += (types.empty() ? "" : ";") + std::string(patterns);
    }
    return types;
}

// The pictures found for the list, in order, until it is full.
struct Found {
    size_t room = 0;                   // how many the list can still take
    std::vector<std::string> paths;    // DOS paths to add
    std::vector<std::string> tooLong;  // left out: their paths do not fit an entry
    std::string firstNotAdded;         // the first picture found once the list was full
    // The directories entered below the one named: a link back up is not
    // followed again.
    std::set<std::pair<dev_t, ino_t>> directories;

    bool full() const { return !firstNotAdded.empty(); }
    void offer(const std::string& dosPath) {
        if (dosPath.size() >= kPathBytes) {
            tooLong.push_back(dosPath);
        } else if (paths.size() == room) {
            firstNotAdded = dosPath;
        } else {
            paths.push_back(dosPath);
        }
    }
    bool enter(const std::string& dosDir) {
        std::optional<std::string> host = dos::HostPath(dosDir.c_str());
        struct stat st;
        return host && stat(host->c_str(), &st) == 0 && directories.insert({st.st_dev, st.st_ino}).second;
    }
};

// Every picture below a directory: its entries in the byte order of their
// names, the pictures among them and, at its place, each directory's own,
// as the dialog lists them (no hidden names).
void FindPictures(const std::string& dosDir, Found* found) {
    if (!found->enter(dosDir)) return;
    std::optional<std::vector<dos::DirectoryEntry>> entries = dos::ListDirectory(dosDir.c_str(), "*.*", false);
    if (!entries) return;
    std::sort(entries->begin(), entries->end(),
              [](const dos::DirectoryEntry& a, const dos::DirectoryEntry& b) { return a.name < b.name; });
    for (const dos::DirectoryEntry& entry : *entries) {
        if (found->full()) return;
        if (entry.directory) {
            FindPictures(Join(dosDir, entry.name), found);
        } else if (IsPictureName(entry.name)) {
            found->offer(Join(dosDir, entry.name));
        }
    }
}

// A path named on the command line: a picture file or a directory.
struct Named {
    std::string given;
    std::string dosPath;
    bool directory;
};

std::optional<Named> NamePath(const std::string& given, std::string* why) {
    std::string host = AbsoluteHostPath(given);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        *why = given + ": no such file or directory";
        return std::nullopt;
    }
    bool directory = S_ISDIR(st.st_mode);
    if (!directory && !S_ISREG(st.st_mode)) {
        *why = given + ": not a file or a directory";
        return std::nullopt;
    }
    std::optional<std::string> dosPath = DosPathOf(host, directory);
    if (!dosPath) {
        *why = given + ": no DOS path names it (see DRIVES in petal(1))";
        return std::nullopt;
    }
    if (!directory && !IsPictureName(dosPath->substr(layer::text::DirectoryEnd(*dosPath)))) {
        *why = given + ": not a picture (" + PictureTypes() + ")";
        return std::nullopt;
    }
    return Named{given, *dosPath, directory};
}

int List() {
    if (!SettingsCommand.arguments.empty()) return Fail("--list takes no arguments");
    std::printf("pictures %u, auto mode %s\n", unsigned{SaverSettings.pictureCount},
                SaverSettings.autoMode ? "on" : "off");
    for (WORD i = 0; i < SaverSettings.pictureCount; ++i)
        std::printf("%s\n", PictureRow(i + 1u, SaverSettings.pictures[i]).c_str());
    // An entry the file does not hold is no music, as the dialog passes it over.
    auto listed = [](const MusicEntry& entry) {
        return !entry.fileFits || !entry.nameFits || entry.file[0] || entry.name[0];
    };
    WORD count = ReadMusicCount();
    WORD chosen = SaverSettings.musicIndex;
    MusicEntry chosenEntry;
    ReadMusicEntry(chosen, &chosenEntry);
    std::printf("music %u, chosen %u%s\n", unsigned{count}, unsigned{chosen},
                chosen == 0                              ? " (none)"
                : chosen > count || !listed(chosenEntry) ? " (not listed)"
                                                         : "");
    for (WORD n = 1; n != 0 && n <= count; ++n) {
        MusicEntry entry;
        ReadMusicEntry(n, &entry);
        if (listed(entry)) std::printf("%u\t%s\t%s\n", unsigned{n}, Utf8(entry.file).c_str(), Utf8(entry.name).c_str());
    }
    return 0;
}

// What --add was asked for: the paths named, and one effect for all or,
// when none is given, a random one each.
struct AddRequest {
    std::optional<EffectId> fixed;
    std::vector<std::string> given;
};

std::optional<AddRequest> ReadAddArguments(std::string* why) {
    AddRequest request;
    bool random = false;
    bool options = true;
    const std::vector<std::string>& args = SettingsCommand.arguments;
    for (size_t i = 0; i < args.size(); ++i) {
        if (options && args[i] == "--") {
            options = false;
        } else if (options && args[i] == "--auto") {
            random = true;
        } else if (options && args[i] == "--effect") {
            if (i + 1 == args.size()) {
                *why = "--effect needs an effect's name: " + EffectChoices();
                return std::nullopt;
            }
            request.fixed = EffectNamed(args[++i]);
            if (!request.fixed) {
                *why = "--effect " + args[i] + ": no such effect; the effects are " + EffectChoices();
                return std::nullopt;
            }
        } else if (options && args[i].starts_with("--")) {
            *why = "--add: unknown option " + args[i];
            return std::nullopt;
        } else {
            request.given.push_back(args[i]);
        }
    }
    if (random && request.fixed) {
        *why = "--add takes --effect or --auto, not both";
        return std::nullopt;
    }
    if (request.given.empty()) {
        *why = "--add needs a picture file or a directory";
        return std::nullopt;
    }
    return request;
}

// The pictures of the paths named, in their order, as many as the list of
// count entries still has room for; each path that gives none is said.
Found FindNamedPictures(const std::vector<Named>& named, WORD count) {
    Found found;
    found.room = kMaxPictures - std::min(count, kMaxPictures);
    for (const Named& one : named) {
        if (found.full()) break;
        size_t before = found.paths.size() + found.tooLong.size();
        if (one.directory) {
            found.directories.clear();
            FindPictures(one.dosPath, &found);
        } else {
            found.offer(one.dosPath);
        }
        if (found.paths.size() + found.tooLong.size() == before && !found.full())
            Say(one.given + ": no pictures below it (" + PictureTypes() + ")");
    }
    return found;
}

// The list with the paths after its count entries, as the add-pictures
// dialog gives them: one effect, or each a random one that differs from
// the picture's before it.
std::vector<PictureEntry> WithPictures(WORD count, const std::vector<std::string>& paths,
                                       std::optional<EffectId> fixed) {
    std::vector<PictureEntry> entries(SaverSettings.pictures, SaverSettings.pictures + count);
    EffectId previous = count > 0 ? entries.back().effect : kEffectBlindWipe;
    crt_srand(static_cast<unsigned>(crt_time()));
    for (const std::string& path : paths) {
        PictureEntry entry{};
        lstrcpy(entry.path, path.c_str());
        if (!fixed) previous = PickRandomEffect(previous);
        entry.effect = fixed ? *fixed : previous;
        entries.push_back(entry);
    }
    return entries;
}

int Add() {
    std::string why;
    std::optional<AddRequest> request = ReadAddArguments(&why);
    if (!request) return Fail(why);
    if (!SaverSettings.pictures) return Fail("cannot read the picture list: out of memory");

    std::vector<Named> named;
    for (const std::string& path : request->given) {
        std::optional<Named> one = NamePath(path, &why);
        if (!one) return Fail(why + "; nothing added");
        named.push_back(std::move(*one));
    }
    WORD count = SaverSettings.pictureCount;
    Found found = FindNamedPictures(named, count);
    for (const std::string& path : found.tooLong)
        Say("left out, its path is longer than " + std::to_string(kPathBytes - 1) + " bytes: " + Utf8(path));
    std::string stopped = "the picture list is full (" + std::to_string(kMaxPictures) + " pictures)";
    if (found.paths.empty()) return Fail(found.full() ? stopped + "; nothing added" : "nothing added");

    std::vector<PictureEntry> entries = WithPictures(count, found.paths, request->fixed);
    if (!WritePictureList(static_cast<WORD>(entries.size()), entries.data(), SaverSettings.autoMode))
        return NotWritten();
    for (size_t i = count; i < entries.size(); ++i)
        std::printf("%s\n", PictureRow(static_cast<unsigned>(i + 1), entries[i]).c_str());
    std::printf("added %zu picture%s; the list holds %zu\n", found.paths.size(), found.paths.size() == 1 ? "" : "s",
                entries.size());
    if (found.full()) Say("stopped: " + stopped + "; " + Utf8(found.firstNotAdded) + " and what follows it not added");
    return found.full() || !found.tooLong.empty() ? 1 : 0;
}

int AddMusic() {
    const std::vector<std::string>& args = SettingsCommand.arguments;
    if (args.size() != 2) return Fail("--add-music needs a music file and its name");
    std::string host = AbsoluteHostPath(args[0]);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return Fail(args[0] + ": no such file");
    if (!S_ISREG(st.st_mode)) return Fail(args[0] + ": not a file");
    std::optional<std::string> file = DosPathOf(host, false);
    if (!file) return Fail(args[0] + ": no DOS path names it (see DRIVES in petal(1))");
    if (file->size() > kMusicFileBytes)
        return Fail(args[0] + ": its path " + Utf8(*file) + " is longer than " + std::to_string(kMusicFileBytes) +
                    " bytes");
    std::optional<std::string> name = cp932::FromUtf8Exactly(args[1]);
    if (!name) return Fail("the name " + args[1] + " cannot be written in Shift-JIS");
    if (name->empty() || name->size() > kMusicNameBytes)
        return Fail("the name " + args[1] + " must be 1 to " + std::to_string(kMusicNameBytes) + " bytes in Shift-JIS");
    for (unsigned char c : *name)
        if (c < 0x20 || c == 0x7F) return Fail("the name " + args[1] + " holds a control character");
    // The file would read back without them.
    if (name->front() == ' ' || name->front() == '\t' || name->back() == ' ' || name->back() == '\t')
        return Fail("the name \"" + args[1] + "\" starts or ends with a blank");
    // The dialog finds the chosen music again by its name.
    WORD count = ReadMusicCount();
    for (WORD n = 1; n != 0 && n <= count; ++n) {
        MusicEntry entry;
        ReadMusicEntry(n, &entry);
        if (lstrcmp(entry.name, name->c_str()) == 0)
            return Fail("music " + std::to_string(n) + " is already named " + args[1]);
    }
    if (count == 0xFFFF) return Fail("the music list is full");
    if (!AppendMusicEntry(file->c_str(), name->c_str())) return NotWritten();
    std::printf("added music %u\t%s\t%s\n", count + 1u, Utf8(*file).c_str(), args[1].c_str());
    return 0;
}

int Remove() {
    const std::vector<std::string>& args = SettingsCommand.arguments;
    if (args.size() != 1) return Fail("--remove needs the number of a picture");
    WORD count = SaverSettings.pictureCount;
    const std::string& text = args[0];
    unsigned long number = 0;
    bool digits = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) number = std::stoul(text);
    if (!digits || number < 1 || number > count)
        return Fail("--remove " + text + ": no such picture; the list holds " + std::to_string(count));
    if (!SaverSettings.pictures) return Fail("cannot read the picture list: out of memory");
    // As the picture list dialog deletes a row: those after it move up one.
    std::vector<PictureEntry> entries(SaverSettings.pictures, SaverSettings.pictures + count);
    PictureEntry removed = entries[number - 1];
    entries.erase(entries.begin() + static_cast<long>(number - 1));
    if (!WritePictureList(static_cast<WORD>(entries.size()), entries.data(), SaverSettings.autoMode))
        return NotWritten();
    std::printf("removed %s\n", PictureRow(static_cast<unsigned>(number), removed).c_str());
    std::printf("the list holds %zu\n", entries.size());
    return 0;
}

// The program's entry for a settings command: the settings read as the
// dialogs read them, the command run over them.
int SettingsCommandMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    char section[sizeof SettingsSection.name];
    LoadString(instance, kStrSectionName, section, sizeof section);
    SetSettingsSection(instance, section);
    LoadEngineStrings();
    ReadSettings();
    const std::string& command = SettingsCommand.command;
    int status = command == "--list"        ? List()
                 : command == "--add"       ? Add()
                 : command == "--add-music" ? AddMusic()
                                            : Remove();
    FreePictureList(&SaverSettings);
    return status;
}

}  // namespace

bool IsSettingsCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    const std::string& first = arguments[0];
    return first == "--list" || first == "--add" || first == "--add-music" || first == "--remove";
}

int RunSettingsCommand(layer::Host& host, std::vector<std::string> arguments) {
    SettingsCommand.command = arguments[0];
    SettingsCommand.arguments.assign(std::make_move_iterator(arguments.begin() + 1),
                                     std::make_move_iterator(arguments.end()));
    int status = layer::RunProgram(host, PetalResources(), SettingsCommandMain, "", {});
    std::fflush(stdout);
    return status;
}

}  // namespace petal
