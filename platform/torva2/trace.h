// The engine library's trace: one line per call, "<ms> <Operation> <arguments>",
// when a run asks for it (petal-sim --trace). Passwords never pass through here.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace layer::torva2 {

void SetTrace(std::ostream* out, std::function<uint64_t()> clock);
bool Tracing();
// Writes one line; arguments already formatted, separated by spaces.
void TraceCall(const char* operation, const std::string& arguments);

}  // namespace layer::torva2
