// The kernel's own side of the names a program sees (see dos_names.cpp):
// reading a host directory, and finding the host name behind a shown one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layer::dos {

// One entry of a host directory: its name and what readdir said of its type.
struct HostEntry {
    std::string name;
    unsigned char type;
};
// Every entry but "." and ".."; nothing when the directory cannot be read.
std::optional<std::vector<HostEntry>> ReadHostDirectory(const std::string& hostDir);

// Whether a Shift-JIS name has the form of an alias ("CAFEDE~1.BMP"): only
// such a name needs the directory's aliases to be found.
bool HasAliasForm(std::string_view sjisName);

// The host name of the entry of a directory that shows as the alias sjisName
// (without regard to case); nothing when no alias of the directory is that.
std::optional<std::string> AliasedHostName(const std::vector<HostEntry>& entries, std::string_view sjisName);

// The name hostName shows in the host directory hostDir; nothing when it
// needs an alias and the directory cannot be read.
std::optional<std::string> ShownNameIn(const std::string& hostDir, const std::string& hostName);

}  // namespace layer::dos
