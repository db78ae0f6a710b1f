// Each settings test runs on a Windows directory of its own, with the
// program's string table loaded and the engine strings fetched, as the saver
// window and the main dialog have them before they read the settings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/accounting.h"
#include "platform/host/headless_host.h"
#include "platform/kernel/dos.h"
#include "platform/user/window_manager.h"
#include "platform/win16.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tests/kernel/temp_dir.h"
#include "tests/support/live_objects.h"

namespace settings_test {

using kernel_test::ReadBytes;
using kernel_test::TempDir;
using kernel_test::WriteBytes;

// Literals are Shift-JIS, as the program's own; the file is CP932 text.
constexpr const char* kSection = "Screen Saver.ペタリナ";

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        layer::dos::SetWindowsDirectory(windir_.path());
        HINSTANCE instance = wm_.loadModule(PetalResources());
        char section[sizeof SettingsSection.name];
        LoadString(instance, kStrSectionName, section, sizeof section);
        SetSettingsSection(instance, section);
        LoadEngineStrings();
        SaverSettings = {};
        objects_.count();
        blocks_ = Blocks();
    }
    ~SettingsTest() override {
        FlushSettingsFile();
        FreePictureList(&SaverSettings);
        objects_.expectBack(layer::Resource::GlobalBlock, "global blocks left behind");
        layer::dos::SetWindowsDirectory("");
    }

    static long Blocks() { return petal_test::LiveObjects::Live(layer::Resource::GlobalBlock); }

    std::string iniPath() const { return windir_ / "CONTROL.INI"; }
    void givenIni(const std::string& bytes) const { WriteBytes(iniPath(), bytes); }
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
    layer::HeadlessHost host_{640, 480, {}, 0};
    layer::user::WindowManager wm_{host_};
    long blocks_ = 0;
    petal_test::LiveObjects objects_;
};

}  // namespace settings_test
