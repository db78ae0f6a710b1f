/*
 * Keeps the tallies in one process-wide object: allow() numbers every attempt of a kind and
 * refuses the one whose number failNth() stored.
 */
#include "platform/accounting.h"

namespace layer {

Accounting& Accounting::instance() {
    static Accounting accounting;
    return accounting;
}

bool Accounting::allow(Resource kind) {
    size_t i = index(kind);
    ++attempts_[i];
    // Attempts only count up, so an armed failure strikes once and later attempts pass.
    return failAt_[i] == 0 || attempts_[i] != failAt_[i];
}

void Accounting::failNth(Resource kind, long n) {
    size_t i = index(kind);
    // After 5 attempts, n = 2 stores 7: the sixth passes, the seventh fails. Zero or less disarms.
    failAt_[i] = n > 0 ? attempts_[i] + n : 0;
}

bool Accounting::failNth(const std::string& kind, long n) {
    for (size_t i = 0; i < live_.size(); ++i) {
        if (kind != name(static_cast<Resource>(i))) continue;
        failNth(static_cast<Resource>(i), n);
        return true;
    }
    return false;
}

// Live counts are zeroed too, so destroying an object created earlier takes its count below zero.
void Accounting::reset() { *this = Accounting(); }

const char* Accounting::name(Resource kind) {
    switch (kind) {
        case Resource::GdiObject: return "gdi";
        case Resource::GlobalBlock: return "global";
        case Resource::Window: return "window";
        case Resource::Timer: return "timer";
        case Resource::ProcInstance: return "procinstance";
        case Resource::FileWrite: return "file";
        case Resource::Count: break;
    }
    return "?";
}

std::string Accounting::summary() const {
    std::string s;
    for (size_t i = 0; i < live_.size(); ++i) {
        if (static_cast<Resource>(i) == Resource::FileWrite) continue;
        if (!s.empty()) s += ' ';
        s += name(static_cast<Resource>(i));
        s += '=';
        s += std::to_string(live_[i]);
    }
    return s;
}

}  // namespace layer
