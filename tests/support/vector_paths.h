// Tests of code with vector steps run once on each vector path this
// processor runs, named after it ("Vector/BmpRle.Rle8RunsMovesAndUnsetPixels/avx2"):
//
//   class BmpRle : public petal_test::EveryVectorPath {};
//   TEST_P(BmpRle, ...) { ... }
//   PETAL_EVERY_VECTOR_PATH(BmpRle);
//
// The paths it cannot run are listed as skipped by tests/platform.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vector_path.h"

namespace petal_test {

inline std::vector<layer::VectorPath> VectorPaths(bool runnable) {
    std::vector<layer::VectorPath> paths;
    for (layer::VectorPath p : layer::kVectorPaths)
        if ((layer::VectorPathLack(p) == nullptr) == runnable) paths.push_back(p);
    return paths;
}

// The vector steps take `path` while it lives.
class ForcedVectorPath {
public:
    explicit ForcedVectorPath(layer::VectorPath path) : before_(layer::ActiveVectorPath()) {
        layer::SetVectorPath(path);
    }
    ~ForcedVectorPath() { layer::SetVectorPath(before_); }
    ForcedVectorPath(const ForcedVectorPath&) = delete;
    ForcedVectorPath& operator=(const ForcedVectorPath&) = delete;

private:
    layer::VectorPath before_;
};

// A fixture, on the path that is its test's parameter.
template <typename Fixture>
class OnEveryVectorPath : public Fixture, public testing::WithParamInterface<layer::VectorPath> {
    ForcedVectorPath path_{GetParam()};
};
using EveryVectorPath = OnEveryVectorPath<testing::Test>;

inline std::string VectorPathTestName(const testing::TestParamInfo<layer::VectorPath>& info) {
    return layer::VectorPathName(info.param);
}

}  // namespace petal_test

#define PETAL_EVERY_VECTOR_PATH(Suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(Vector, Suite, testing::ValuesIn(petal_test::VectorPaths(true)), \
                             petal_test::VectorPathTestName)
