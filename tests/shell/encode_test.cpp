// The password encoding, against results worked out by hand from the two
// passes, with the filler '!' (0x21). Each step is b ^ v, kept only when the
// result is an allowed byte: 21..7E, 91, 92, A0..FF, but not '=', '[' or ']'.
#include <gtest/gtest.h>

#include <string>

#include "shell/password.h"

namespace {

std::string Encoded(std::string text) {
    EncodePassword(text.data());
    return text;
}

bool IsAllowed(unsigned char c) {
    if (c == '=' || c == '[' || c == ']') return false;
    return (c >= 0x21 && c <= 0x7E) || c == 0x91 || c == 0x92 || c >= 0xA0;
}

TEST(EncodePassword, WorkedExamples) {
    struct Case {
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {"", ""},
        // n = 1, the first pass only: 41^01 = 40, 40^21 = 61.
        {"A", "a"},
        {"a", "a"},
        // 7E^01 = 7F falls outside and is skipped; 7E^21 = 5F.
        {"~", "_"},
        // 3C^01 = 3D ('=') and 3C^21 = 1D both fall outside: the byte stays.
        {"<", "<"},
        // Forward: [0] 41^02 = 43, ^21 = 62; [1] 42^02 = 40, ^01 = 41, ^62 = 23.
        // Backward: [1] 23^02 = 21, ^21 = 00 skipped; [0] 62^02 = 60, ^00 = 60, ^21 = 41.
        {"AB", "A!"},
        {"ab", "A!"},
        {"aB", "A!"},
        // Forward: [0] 22^02 = 20 and 22^21 = 03 skipped; [1] 21^02 = 23, ^01 = 22, ^22 = 00 skipped.
        // Backward: [1] both skipped; [0] 22^02 skipped, ^00 = 22, ^22 skipped.
        {"\"!", "\"\""},
        // A double-byte character (82 A0) is two bytes like any others; upper-casing leaves it.
        // Forward: [0] 82^02 = 80 skipped, ^21 = A3; [1] A0^02 = A2, ^01 = A3, ^A3 = 00 skipped.
        // Backward: [1] A3^02 = A1, ^21 = 80 skipped; [0] A3^02 = A1, ^00 = A1, ^A1 = 00 skipped.
        {"\x82\xA0", "\xA1\xA1"},
        {"petal", "!PaoH"},
        {"PETAL", "!PaoH"},
        {"12345678901234567890", "123#567890123-567)9#"},
        {"ABCDEFGHIJKLMNOPQRST", "V62R`lZ:%VscB%-JgdA&"},
        {"abcdefghijklmnopqrst", "V62R`lZ:%VscB%-JgdA&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Encoded(c.input), c.output);
    }
}

TEST(EncodePassword, MixKeepsOnlyAllowedBytes) {
    struct Case {
        BYTE in;
        WORD value;
        WORD changed;
        BYTE out;
    };
    const Case cases[] = {
        {0x41, 0x02, 1, 0x43}, {0x41, 0x0102, 1, 0x43},  // only the low byte of the value counts
        {0x41, 0x7C, 0, 0x41},                           // '='
        {0x41, 0x1A, 0, 0x41},                           // '['
        {0x41, 0x1C, 0, 0x41},                           // ']'
        {0x21, 0x01, 0, 0x21},                           // blank
        {0x41, 0x3E, 0, 0x41},                           // 7F
        {0x00, 0x90, 0, 0x00}, {0x00, 0x91, 1, 0x91},   {0x00, 0x92, 1, 0x92},
        {0x00, 0x93, 0, 0x00}, {0x00, 0x9F, 0, 0x00},   {0x00, 0xA0, 1, 0xA0},
        {0x00, 0xFF, 1, 0xFF}, {0x41, 0x00, 1, 0x41},  // unchanged in value, but applied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.in) << " ^ " << c.value);
        BYTE b = c.in;
        EXPECT_EQ(MixChecked(&b, c.value), c.changed);
        EXPECT_EQ(b, c.out);
    }
}

TEST(EncodePassword, TypedTextAlwaysEncodesToAllowedBytesTheSameWayTwice) {
    // Every printable text of 1 to 20 characters a deterministic generator makes.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string text(1 + next() % 20, ' ');
        for (char& c : text) c = static_cast<char>(0x20 + next() % 0x5F);
        std::string once = Encoded(text);
        SCOPED_TRACE(text);
        ASSERT_EQ(once.size(), text.size());
        for (char c : once) ASSERT_TRUE(IsAllowed(static_cast<unsigned char>(c))) << std::hex << int(BYTE(c));
        ASSERT_EQ(Encoded(text), once);
    }
}

}  // namespace
