// Each settings test runs on a Windows directory of its own, with the
// program's string table loaded and the engine strings fetched, as the saver
// window and the main dialog have them before they read the settings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/accounting.h"
#include "platform/kernel/dos.h"
#include "platform/win16.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tests/kernel/temp_dir.h"
#include "tests/support/headless_layer.h"

namespace settings_test {

using kernel_test::ReadBytes;
using kernel_test::TempDir;
using kernel_test::WriteBytes;

// Literals are Shift-JIS, as the program's own; the file is CP932 text.
constexpr const char* kSection = "Screen Saver.ペタリナ";

class SettingsTest : public petal_test::LayerTest<> {
protected:
    SettingsTest() {
        layer::dos::SetWindowsDirectory(windir_.path());
        StartLayer(640, 480, layer::Script{}, 0);
        HINSTANCE instance = wm().loadModule(PetalResources());
        char section[sizeof SettingsSection.name];
        LoadString(instance, kStrSectionName, section, sizeof section);
        SetSettingsSection(instance, section);
        LoadEngineStrings();
        SaverSettings = {};
        CountObjects();
        blocks_ = Blocks();
    }
    void TearDown() override {
        FlushSettingsFile();
        FreePictureList(&SaverSettings);
        LayerTest::TearDown();
    }

    static long Blocks() { return petal_test::LiveObjects::Live(layer::Resource::GlobalBlock); }

    std::string iniPath() const { return windir_ / "CONTROL.INI"; }
    // A file changed from outside within the same batch and tick may keep its
    // stamp: the batch ends here, as the program's would at its next wait.
    void givenIni(const std::string& bytes) const {
        WriteBytes(iniPath(), bytes);
        FlushSettingsFile();
    }
    // The saver section alone, from lines ending in CR LF.
    void givenSection(const std::string& lines) const { givenIni(std::string("[") + kSection + "]\r\n" + lines); }
    // The file on disk once what was written has been written out.
    std::string ini() const {
        FlushSettingsFile();
        return ReadBytes(iniPath());
    }

    static std::string Value(LPCSTR key) {
        char buffer[1024];
        GetPrivateProfileString(kSection, key, "(missing)", buffer, sizeof buffer, "CONTROL.INI");
        return buffer;
    }

    TempDir windir_;
    long blocks_ = 0;
};

}  // namespace settings_test
