// Every key ends the saver, also the keys without a character and those of a
// Japanese keyboard: each one, pressed on the desktop, ends an unprotected
// saver. xdotool gives a key the server's keymap lacks a spare key code for
// the moment, as a key SDL does not know.
#include <gtest/gtest.h>

#include "tests/desktop/saver_fixture.h"

using desktop_test::Petal;
using desktop_test::SaverDesktop;

namespace {

class EveryKey : public SaverDesktop, public ::testing::WithParamInterface<const char*> {};

std::string KeyName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

TEST_P(EveryKey, EndsTheSaver) {
    Petal petal(x, dir, "/s");
    waitForPicture(petal);
    ASSERT_EQ(x.key({GetParam()}), 0);
    EXPECT_EQ(petal.process().waitExit(), 0) << "the key " << GetParam() << " did not end the saver\n" << petal.log();
}

INSTANTIATE_TEST_SUITE_P(Punctuation, EveryKey,
                         ::testing::Values("period", "comma", "slash", "minus", "semicolon", "apostrophe", "grave",
                                           "bracketleft", "bracketright", "backslash", "equal"),
                         KeyName);
// With Num Lock off, as the server starts; the operators are the same either way.
INSTANTIATE_TEST_SUITE_P(Keypad, EveryKey,
                         ::testing::Values("KP_Insert", "KP_Begin", "KP_Prior", "KP_Delete", "KP_Add", "KP_Subtract",
                                           "KP_Multiply", "KP_Divide", "KP_Enter"),
                         KeyName);
INSTANTIATE_TEST_SUITE_P(LocksAndSystemKeys, EveryKey,
                         ::testing::Values("Caps_Lock", "Num_Lock", "Scroll_Lock", "Super_L", "Super_R", "Menu",
                                           "Print", "Pause"),
                         KeyName);
INSTANTIATE_TEST_SUITE_P(FunctionKeys, EveryKey, ::testing::Values("F1", "F12", "F13", "F19", "F24"), KeyName);
INSTANTIATE_TEST_SUITE_P(Japanese, EveryKey,
                         ::testing::Values("Henkan_Mode", "Muhenkan", "Zenkaku_Hankaku", "Hiragana_Katakana",
                                           "Hiragana", "Katakana", "Eisu_toggle", "yen"),
                         KeyName);

}  // namespace
