// The choice of vector path: PETAL_VECTOR, and what the processor lacks;
// and a skipped test for each path this processor cannot run, so that the
// suite's log says which paths its tests did not take.
#include "platform/vector_path.h"

#include <gtest/gtest.h>

#include <cctype>

#include "tests/support/vector_paths.h"

namespace {

using layer::VectorPath;

// Processors by what they lack: one with AVX2 and no AVX-512, one with no SSSE3.
const char* AvxTwoOnly(VectorPath p) { return p == VectorPath::avx512 ? "AVX-512 VBMI" : nullptr; }
const char* NoSsse3(VectorPath p) {
    return p == VectorPath::portable ? nullptr : p == VectorPath::ssse3 ? "SSSE3" : "AVX2";
}
const char* Everything(VectorPath) { return nullptr; }

TEST(VectorPathChoice, TheSettingOrTheBestThatRuns) {
    struct Case {
        const char* setting;
        const char* (*lack)(VectorPath);
        VectorPath path;
        const char* why;  // "" when the path is the one named
    };
    const Case cases[] = {
        {nullptr, Everything, VectorPath::avx512, ""},
        {"", AvxTwoOnly, VectorPath::avx2, ""},
        {nullptr, NoSsse3, VectorPath::portable, ""},
        {"portable", Everything, VectorPath::portable, ""},
        {"ssse3", AvxTwoOnly, VectorPath::ssse3, ""},
        {"avx2", Everything, VectorPath::avx2, ""},
        {"avx512", AvxTwoOnly, VectorPath::avx2,
         "PETAL_VECTOR=avx512: this processor has no AVX-512 VBMI; taking avx2"},
        {"avx2", NoSsse3, VectorPath::portable, "PETAL_VECTOR=avx2: this processor has no AVX2; taking portable"},
        {"AVX2", Everything, VectorPath::avx512,
         "PETAL_VECTOR=AVX2 is none of avx512, avx2, ssse3, portable; taking avx512"},
        {"off", AvxTwoOnly, VectorPath::avx2, "PETAL_VECTOR=off is none of avx512, avx2, ssse3, portable; taking avx2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        std::string why = "stale";
        EXPECT_EQ(layer::ChooseVectorPath(c.setting, c.lack, &why), c.path);
        EXPECT_EQ(why, c.why);
    }
}

TEST(VectorPathChoice, NamesRoundTrip) {
    for (VectorPath p : layer::kVectorPaths) EXPECT_EQ(layer::VectorPathNamed(layer::VectorPathName(p)), p);
    EXPECT_FALSE(layer::VectorPathNamed("avx"));
}

// Listed only where the processor cannot run the path: its name says why,
// as "avx512_no_AVX_512_VBMI".
class NotRunHere : public testing::TestWithParam<VectorPath> {};

TEST_P(NotRunHere, OnThisProcessor) {
    GTEST_SKIP() << VectorPathName(GetParam()) << ": this processor has no " << layer::VectorPathLack(GetParam());
}

std::string LackName(const testing::TestParamInfo<VectorPath>& info) {
    std::string name = std::string(layer::VectorPathName(info.param)) + "_no_" + layer::VectorPathLack(info.param);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(VectorPaths, NotRunHere, testing::ValuesIn(petal_test::VectorPaths(false)), LackName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NotRunHere);

}  // namespace
