// Every dialog of the program shows its labels, buttons and boxes whole in
// the system font: no text is cut at its control's edge or wrapped onto a
// line its control does not show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/torva2/slider.h"
#include "resources/resources.h"
#include "tests/support/windows.h"
#include "tests/user/user_fixture.h"

namespace {

std::vector<std::string> g_cut;

BOOL LookAndEnd(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    g_cut = petal_test::TextsThatDoNotFit(dialog);
    EndDialog(dialog, 0);
    return TRUE;
}

class DialogTexts : public user_test::UserTest {};

TEST_F(DialogTexts, EveryTemplatesTextsFitTheirControls) {
    Start();
    layer::torva2::RegisterSliderClass();
    HINSTANCE instance = wm().loadModule(PetalResources());
    for (const layer::DialogTemplate& t : PetalResources().dialogs) {
        SCOPED_TRACE(t.id);
        g_cut = {"not shown"};
        DialogBox(instance, MAKEINTRESOURCE(t.id), 0, LookAndEnd);
        EXPECT_EQ(g_cut, std::vector<std::string>{});
    }
}

}  // namespace
