// Runs a fuzz target over every file of the folders given: the saved corpus
// and the inputs that once crashed, so the ordinary test suite keeps them.
// It runs on the vector path PETAL_VECTOR names; where the processor cannot
// run that path, it runs nothing and ends with 77, which CTest takes for a
// skipped test.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/vector_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (const char* setting = std::getenv("PETAL_VECTOR")) {
        const std::optional<layer::VectorPath> path = layer::VectorPathNamed(setting);
        if (path && layer::VectorPathLack(*path)) {
            std::printf("%s: this processor has no %s\n", setting, layer::VectorPathLack(*path));
            return 77;
        }
    }
    size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++runs;
        }
    }
    std::printf("%zu inputs replayed on the %s path\n", runs, layer::VectorPathName(layer::ActiveVectorPath()));
    return 0;
}
