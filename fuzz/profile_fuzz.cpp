// Any bytes as an INI file: reads never crash or overrun their buffer, a
// write reads back and changes no line but its own, and a batch of edits
// gives the file the same edits give one batch each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/dos.h"
#include "platform/kernel/ini_file.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr const char* kFile = "FUZZ.INI";

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

std::string MakeDirectory() {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/petal-profile-fuzz-XXXXXX";
    return mkdtemp(pattern.data());
}

void RemoveDirectory();

// A Windows directory of the run's own, in memory where there is one. It
// goes at exit, before the name itself is destroyed.
const std::string& WindowsDirectory() {
    static const std::string dir = MakeDirectory();
    [[maybe_unused]] static const int registered = std::atexit(RemoveDirectory);
    return dir;
}

void RemoveDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(WindowsDirectory(), ec);
}

std::string FileBytes() {
    std::ifstream in(WindowsDirectory() + "/" + kFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// C strings cannot hold NUL; line breaks are what the writer refuses.
std::string Clean(std::string_view s, bool keepLineBreaks) {
    std::string out;
    for (char c : s) {
        if (c != '\0' && (keepLineBreaks || (c != '\r' && c != '\n'))) out += c;
    }
    return out;
}

// Names to ask for, taken from the input itself: its first section header
// and the first key line after it.
struct Names {
    std::string section = "S";
    std::string key = "k";
};

Names FromInput(std::string_view bytes) {
    Names names;
    bool inSection = false;
    size_t begin = 0;
    while (begin < bytes.size()) {
        size_t end = bytes.find('\n', begin);
        std::string_view line = bytes.substr(begin, end == std::string_view::npos ? bytes.npos : end - begin);
        begin = end == std::string_view::npos ? bytes.size() : end + 1;
        if (!inSection && !line.empty() && line[0] == '[') {
            names.section = Clean(line.substr(1, line.find(']') == line.npos ? line.npos : line.find(']') - 1), false);
            inSection = true;
        } else if (inSection && line.find('=') != line.npos) {
            names.key = Clean(line.substr(0, line.find('=')), false);
            break;
        }
    }
    return names;
}

std::string ReadString(const char* section, const char* key, int size) {
    // Exactly size bytes, so that AddressSanitizer sees any overrun.
    std::vector<char> buffer(static_cast<size_t>(size), '#');
    int n = GetPrivateProfileString(section, key, "dflt", buffer.data(), size, kFile);
    if (key) {
        Check(n >= 0 && n < size && buffer[static_cast<size_t>(n)] == '\0', "value copy within size - 1");
    } else {
        Check(n >= 0 && (size < 2 ? n == 0 : n <= size - 2 && buffer[static_cast<size_t>(n) + 1] == '\0'),
              "key list ends in two zeros");
    }
    return std::string(buffer.data(), static_cast<size_t>(n));
}

// Names and values are read with the blanks at their ends dropped.
std::string_view Trimmed(std::string_view v) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!v.empty() && blank(v.front())) v.remove_prefix(1);
    while (!v.empty() && blank(v.back())) v.remove_suffix(1);
    return v;
}

// What a value reads back as: trimmed, then without enclosing double quotes.
std::string Normalised(std::string_view v) {
    v = Trimmed(v);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Between the old and the new bytes only one line's text may have gone, and
// at most a new section header and key line have come.
void CheckOnlyOneLineChanged(const std::string& before, const std::string& after) {
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    std::string_view removed = std::string_view(before).substr(prefix, before.size() - prefix - suffix);
    std::string_view added = std::string_view(after).substr(prefix, after.size() - prefix - suffix);
    Check(removed.find('\n') == removed.npos, "a write removed more than one line's text");
    size_t newLines = 0;
    for (char c : added) newLines += c == '\n';
    Check(newLines <= 3, "a write added more than a section and a key");
}

// Edits made of the input's own names: for each of its first lines that
// holds a key, a new value, a deletion or a new key after it, and now and
// then the deletion of the section it is in.
struct Edit {
    std::string section, key, value;
    bool remove;
};

std::vector<Edit> EditsFrom(std::string_view bytes) {
    std::vector<Edit> edits;
    std::string section = "S";
    size_t begin = 0;
    for (int n = 0; begin < bytes.size() && edits.size() < 12; ++n) {
        size_t end = bytes.find('\n', begin);
        std::string_view line = bytes.substr(begin, end == std::string_view::npos ? bytes.npos : end - begin);
        begin = end == std::string_view::npos ? bytes.size() : end + 1;
        if (!line.empty() && line[0] == '[') {
            section = Clean(line.substr(1, line.find(']') == line.npos ? line.npos : line.find(']') - 1), false);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == line.npos) continue;
        std::string key = Clean(line.substr(0, eq), false);
        switch (n % 4) {
            case 0: edits.push_back({section, key, "v" + std::to_string(n), false}); break;
            case 1: edits.push_back({section, key, "", true}); break;
            case 2: edits.push_back({section, "new" + std::to_string(n), "w", false}); break;
            default: edits.push_back({section, "", "", true}); break;
        }
    }
    return edits;
}

void Apply(const Edit& e) {
    const char* key = e.key.empty() ? nullptr : e.key.c_str();
    WritePrivateProfileString(e.section.c_str(), key, e.remove ? nullptr : e.value.c_str(), kFile);
}

// The file as the input, with the profile functions' batch ended.
void GivenInput(std::string_view input) {
    std::ofstream(WindowsDirectory() + "/" + kFile, std::ios::binary | std::ios::trunc) << input;
    WritePrivateProfileString(nullptr, nullptr, nullptr, kFile);
}

// A file read afresh after each edit may be taken for another encoding than
// at the start (an edit took away its only line that was not UTF-8): then
// the edits after it rightly mean something else, and nothing is compared.
void CheckBatchedEdits(std::string_view input) {
    const std::vector<Edit> edits = EditsFrom(input);
    GivenInput(input);
    for (const Edit& e : edits) Apply(e);
    WritePrivateProfileString(nullptr, nullptr, nullptr, kFile);
    const std::string batched = FileBytes();
    GivenInput(input);
    const layer::IniFile::Encoding encoding = layer::IniFile(std::string(input)).encoding();
    for (const Edit& e : edits) {
        Apply(e);
        WritePrivateProfileString(nullptr, nullptr, nullptr, kFile);
        if (layer::IniFile(FileBytes()).encoding() != encoding) return;
    }
    Check(FileBytes() == batched, "edits in one batch give what they give one by one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    layer::dos::SetWindowsDirectory(WindowsDirectory());
    GivenInput(input);

    Names names = FromInput(input);
    const char* section = names.section.c_str();
    const char* key = names.key.c_str();
    for (int bufferSize : {1, 2, 7, 300, 70000}) {
        ReadString(section, key, bufferSize);
        ReadString(section, nullptr, bufferSize);
    }
    GetPrivateProfileInt(section, key, 7, kFile);
    const std::string other = ReadString("other", "k", 300);

    // Write a value taken from the input's tail to the key found in it.
    std::string value = Clean(input.substr(input.size() > 40 ? input.size() - 40 : 0), false);
    const std::string before = FileBytes();
    if (WritePrivateProfileString(section, key, value.c_str(), kFile)) {
        Check(ReadString(section, key, 70000) == Normalised(value), "a written value reads back");
        Check(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile), "the write reaches the disk");
        CheckOnlyOneLineChanged(before, FileBytes());
    } else {
        Check(FileBytes() == before, "a refused write leaves the file alone");
    }
    if (lstrcmpi(std::string(Trimmed(names.section)).c_str(), "other") != 0) {
        Check(ReadString("other", "k", 300) == other, "other sections unchanged");
    }

    if (WritePrivateProfileString(section, key, nullptr, kFile)) {
        Check(ReadString(section, key, 300) == "dflt", "a deleted key reads as missing");
    }
    // The next input replaces the file from outside: nothing may stay pending.
    WritePrivateProfileString(nullptr, nullptr, nullptr, kFile);
    CheckBatchedEdits(input);
    return 0;
}
