// Little-endian fields of the files the tests write by hand (bitmaps,
// sounds), into a string or a vector of bytes.
#pragma once

#include <cstdint>

namespace petal_test {

template <typename Bytes>
void Put16(Bytes& out, uint32_t v) {
    using Byte = typename Bytes::value_type;
    out.push_back(static_cast<Byte>(v & 0xFF));
    out.push_back(static_cast<Byte>((v >> 8) & 0xFF));
}

template <typename Bytes>
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace petal_test
