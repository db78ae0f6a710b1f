// The message spy: petal-sim --spy prints the messages that reach the
// program's windows, one a line: "<ms> <window> <class> <message> <wParam> <lParam>".
#pragma once

#include <cstdint>
#include <ostream>

#include "platform/types.h"

namespace layer::user {

void SetSpy(std::ostream* out);
void SpyMessage(uint64_t now, HWND hwnd, const char* className, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace layer::user
