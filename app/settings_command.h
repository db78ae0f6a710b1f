// The settings from the command line, for people who script their desktops:
// petal --list, --add, --add-music and --remove, run without a display.
#pragma once

#include <string>
#include <vector>

#include "platform/host/host.h"

namespace petal {

// Whether the first argument names a settings command.
bool IsSettingsCommand(const std::vector<std::string>& arguments);

// Runs the command the arguments (UTF-8, the command's name first) give, on
// the host, with the drive map already made; the exit status: 0 when it did
// all that was asked, 1 otherwise, with the reason on standard error.
int RunSettingsCommand(layer::Host& host, std::vector<std::string> arguments);

}  // namespace petal
