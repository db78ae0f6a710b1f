// The layer's live objects around a test: counted when the test starts, and
// at its end, once the test has put away what it made, fault injection is
// ended and each kind the fixture watches is expected back at its count.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/accounting.h"

namespace petal_test {

class LiveObjects {
public:
    LiveObjects() { count(); }

    // Counts again: for fixtures whose setup makes objects that stay.
    void count() {
        for (size_t i = 0; i < before_.size(); ++i) before_[i] = Live(static_cast<layer::Resource>(i));
    }

    static long Live(layer::Resource kind) { return layer::Accounting::instance().live(kind); }
    long before(layer::Resource kind) const { return before_[static_cast<size_t>(kind)]; }

    // The next allocation of every kind succeeds again.
    static void EndFaults() {
        for (size_t i = 0; i < static_cast<size_t>(layer::Resource::Count); ++i)
            layer::Accounting::instance().failNth(static_cast<layer::Resource>(i), 0);
    }

    // Ends fault injection and expects the kind back at its count; what says
    // what was left behind.
    void expectBack(layer::Resource kind, const std::string& what) const {
        EndFaults();
        EXPECT_EQ(Live(kind), before(kind)) << what;
    }

private:
    std::array<long, static_cast<size_t>(layer::Resource::Count)> before_{};
};

}  // namespace petal_test
