#include "platform/torva2/trace.h"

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

}  // namespace layer::torva2
