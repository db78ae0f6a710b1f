// A path shortened to its line: whole where it fits, else its drive, "..."
// and as many of its last names as fit, else the end of its last name;
// double-byte characters whole, a trail byte that reads as a backslash no
// place to cut at. The system font is 8 pixels a half-width character.
#include <gtest/gtest.h>

#include <string>

#include "config/picture_list.h"
#include "tests/support/headless_layer.h"

namespace {

TEST(FitPathText, KeepsTheDriveAndTheLastNamesThatFit) {
    petal_test::HeadlessLayer<> screen(640, 480, layer::Script{}, 1000);
    // "表" is 0x95 0x5C: its trail byte is a backslash's.
    const std::string table = "\x95\x5C";
    struct Case {
        std::string path;
        int width;
        std::string shown;
    };
    const Case cases[] = {
        {"d:\\photos\\2019", 112, "d:\\photos\\2019"},
        {"d:\\", 24, "d:\\"},
        {"d:\\photos\\holidays\\summer\\2019", 216, "d:\\...\\holidays\\summer\\2019"},
        {"d:\\photos\\holidays\\summer\\2019", 215, "d:\\...\\summer\\2019"},
        {"d:\\photos\\holidays\\summer\\2019", 143, "d:\\...\\2019"},
        {"d:\\photos\\holidays\\summer\\2019", 87, "...er\\2019"},
        {"d:\\photos\\" + table + "x\\2019", 104, "d:\\...\\2019"},
        {"d:\\photos\\" + table + "x\\2019", 120, "d:\\...\\" + table + "x\\2019"},
        {"d:\\photos\\" + table + "\\2019", 80, "..." + table + "\\2019"},
        {"d:\\verylongname", 8, "..."},
    };
    HDC hdc = GetDC(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " in " + std::to_string(c.width));
        char out[64];
        FitPathText(hdc, c.path.c_str(), c.width, out, sizeof out);
        EXPECT_EQ(std::string(out), c.shown);
    }
    // The buffer's size counts as the width does.
    char small[8];
    FitPathText(hdc, "d:\\photos\\2019", 640, small, sizeof small);
    EXPECT_EQ(std::string(small), "...2019");
    ReleaseDC(0, hdc);
}

}  // namespace
