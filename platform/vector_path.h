// Which vector steps the layer's pixel work takes: the picture decoder's
// rows and runs, the copies of large blits. One choice for the whole
// process, made when it is first asked for, from what the processor runs.
//
// PETAL_VECTOR=avx512|avx2|ssse3|portable overrides it, to check a path or
// to switch the vector steps off (portable runs on any processor). A path
// the processor cannot run, or a name that is none of these, gives the best
// path it runs, and one line on stderr says so.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace layer {

// Each path runs on the processors of the one before it and more.
enum class VectorPath { portable, ssse3, avx2, avx512 };
inline constexpr std::array<VectorPath, 4> kVectorPaths{VectorPath::portable, VectorPath::ssse3, VectorPath::avx2,
                                                        VectorPath::avx512};

// "portable", "ssse3", "avx2", "avx512": the names PETAL_VECTOR takes.
const char* VectorPathName(VectorPath path);
std::optional<VectorPath> VectorPathNamed(std::string_view name);

// What this processor lacks to run the path ("AVX-512 VBMI"); nullptr when it runs it.
const char* VectorPathLack(VectorPath path);

// The path for a PETAL_VECTOR value (nullptr or empty: none) on a processor
// that lacks lack(path) to run a path: the one named, or else the best it
// runs, and then *why says why (else it is empty).
VectorPath ChooseVectorPath(const char* setting, const char* (*lack)(VectorPath), std::string* why);

// The path the vector steps take.
VectorPath ActiveVectorPath();

// Makes the vector steps take `path`, one the processor runs, from now on:
// the tests run every path, and the benchmarks time them side by side.
void SetVectorPath(VectorPath path);

}  // namespace layer
