// wsprintf: the conversions the program uses, its limits, and bad arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/kernel.h"

namespace {

// Checks the text and the result of wsprintf through one helper, Format. It passes the arguments
// on with their types and writes into a buffer of 1100 bytes, more than the limit of 1024, filled
// with '#' so that a missing terminator shows. It also compares the returned count with the length
// of the text, so each case in the tables tests both.
template <typename... Args>
std::string Format(LPCSTR format, const Args&... args) {
    char buffer[1100];
    std::memset(buffer, '#', sizeof buffer);
    int n = wsprintf(buffer, format, args...);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer))) << format;
    return buffer;
}

TEST(Wsprintf, ConversionsFlagsAndWidths) {
    struct Case {
        std::string actual;
        const char* expected;
    };
    // 40000 - 65536 = -25536. The sign counts towards the width, so -42 in %05d gives -0042, and
    // '-' overrides '0'. An unknown conversion yields its letter.
    const Case cases[] = {
        {Format("%d", 42), "42"},
        {Format("%i", -42), "-42"},
        {Format("%d", 40000), "-25536"},  // %d is 16 bits wide
        {Format("%u", -1), "65535"},
        {Format("%u", UINT{500}), "500"},
        {Format("%ld", LONG{40000}), "40000"},
        {Format("%ld", LONG{-2147483647 - 1}), "-2147483648"},
        {Format("%lu", DWORD{4000000000u}), "4000000000"},
        {Format("%x %X", 0xBEEF, 0xBEEF), "beef BEEF"},
        {Format("%lx", DWORD{0xDEADBEEF}), "deadbeef"},
        {Format("[%5d]", 42), "[   42]"},
        {Format("[%-5d]", 42), "[42   ]"},
        {Format("[%05d]", -42), "[-0042]"},
        {Format("[%-05u]", 7), "[7    ]"},
        {Format("[%04X]", 0xA), "[000A]"},
        {Format("[%6s][%-6s]", "ab", "cd"), "[    ab][cd    ]"},
        {Format("%c%c", 'o', 'k'), "ok"},
        {Format("100%%"), "100%"},
        {Format("組み合わせ%u", 12), "組み合わせ12"},
        {Format("%s%d", "曲", 3), "曲3"},
        {Format("%q"), "q"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Wsprintf, MissingOrMismatchedArgumentsDoNotCrash) {
    // A missing argument, or one of the wrong type, reads as 0 or as a null string.
    EXPECT_EQ(Format("%s", static_cast<LPCSTR>(nullptr)), "(null)");
    EXPECT_EQ(Format("%d|%s"), "0|(null)");
    EXPECT_EQ(Format("%s|%d", 5, "x"), "(null)|0");
    EXPECT_EQ(Format("end%"), "end");
}

TEST(Wsprintf, OutputStopsAt1024BytesWithTheTerminatorAndKeepsWholeCharacters) {
    std::string longText(2000, 'a');
    EXPECT_EQ(Format("%s", longText.c_str()), std::string(1023, 'a'));
    // あ would take bytes 1022 and 1023: it is left out whole.
    std::string almost = std::string(1022, 'a') + "あ";
    EXPECT_EQ(Format("%s", almost.c_str()), std::string(1022, 'a'));
    // Padding counts towards the limit too.
    EXPECT_EQ(Format("%99999d", 1).size(), 1023u);
}

}  // namespace
