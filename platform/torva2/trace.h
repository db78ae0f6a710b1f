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

// A Shift-JIS text (a path, a title) as the trace shows it: UTF-8, line
// breaks as \n and \r so a call stays one line; "(null)" for a null pointer.
std::string TraceText(const char* sjis);

}  // namespace layer::torva2
