// The engine's texts 1000 to 1009, for the library's own use (no trace).
#pragma once

#include "platform/types.h"

namespace layer::torva2 {

constexpr WORD kHelpFileText = 1009;

// The text of id in Shift-JIS; null for an id the engine has no text for.
const char* EngineText(WORD id);

}  // namespace layer::torva2
