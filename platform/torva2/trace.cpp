/*
 * Writes trace lines to one process-wide sink, and nothing while no stream is set. SetTrace stores
 * a borrowed stream and a clock, which TraceCall reads on each call; without a clock the time is
 * 0. TraceText prepares strings for its arguments.
 */
#include "platform/torva2/trace.h"

#include "platform/kernel/codepage.h"

namespace layer::torva2 {

namespace {

struct TraceSink {
    std::ostream* out = nullptr;
    std::function<uint64_t()> clock;
};

TraceSink& Sink() {
    static TraceSink sink;
    return sink;
}

}  // namespace

void SetTrace(std::ostream* out, std::function<uint64_t()> clock) {
    Sink().out = out;
    Sink().clock = std::move(clock);
}

bool Tracing() { return Sink().out != nullptr; }

void TraceCall(const char* operation, const std::string& arguments) {
    TraceSink& s = Sink();
    if (!s.out) return;
    *s.out << (s.clock ? s.clock() : 0) << ' ' << operation;
    if (!arguments.empty()) *s.out << ' ' << arguments;
    *s.out << '\n';
}

std::string TraceText(const char* sjis) {
    if (!sjis) return "(null)";
    std::string out;
    // Escaping comes after the conversion, since UTF-8 has no ASCII byte inside a longer
    // character.
    for (char c : cp932::ToUtf8(sjis)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

}  // namespace layer::torva2
