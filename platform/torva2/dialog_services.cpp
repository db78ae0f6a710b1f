// The engine's services to the program's dialogs: centring, values shown
// after group box titles, and the main dialog's help.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/kernel/kernel.h"
#include "platform/torva2/item_titles.h"
#include "platform/torva2/library.h"
#include "platform/torva2/strings.h"
#include "platform/torva2/trace.h"
#include "platform/user/user.h"

namespace layer::torva2 {

namespace {

std::string TextOf(HWND hwnd) {
    std::vector<char> buffer(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    GetWindowText(hwnd, buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

}  // namespace

void ItemTitles::show(HWND control, const std::string& value) {
    std::string current = TextOf(control);
    auto it = shown_.find(control);
    if (it == shown_.end() || it->second.text != current)
        it = shown_.insert_or_assign(control, Shown{current, {}}).first;
    it->second.text = it->second.title + ' ' + value;
    SetWindowText(control, it->second.text.c_str());
}

}  // namespace layer::torva2

using layer::torva2::Library;
using layer::torva2::TraceCall;
using layer::torva2::TraceText;

namespace {

// Where a side of length size starts when centred over [start, start + span),
// kept inside [low, high) as far as it fits.
int Centre(int start, int span, int size, int low, int high) {
    int at = start + (span - size) / 2;
    return std::max(low, std::min(at, high - size));
}

void ShowAfterTitle(HWND dialog, int id, const std::string& value) {
    HWND control = GetDlgItem(dialog, id);
    Library* library = Library::Attached();
    if (control && library) library->titles().show(control, value);
}

}  // namespace

// Centred over the owner's window and kept on its monitor, or without one
// centred on the monitor that holds the pointer.
void EngineInitDialog(HWND dialog) {
    RECT box;
    GetWindowRect(dialog, &box);
    HWND owner = GetParent(dialog);
    const bool owned = owner && IsWindow(owner);
    POINT pointer;
    GetCursorPos(&pointer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfo(owned ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                         : MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST),
                   &monitor);
    const RECT& screen = monitor.rcMonitor;
    RECT area = screen;
    if (owned) GetWindowRect(owner, &area);
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    int x = Centre(area.left, area.right - area.left, width, screen.left, screen.right);
    int y = Centre(area.top, area.bottom - area.top, height, screen.top, screen.bottom);
    if (IsWindow(dialog)) MoveWindow(dialog, x, y, width, height, TRUE);
    TraceCall("EngineInitDialog", std::to_string(dialog) + " -> " + std::to_string(x) + ' ' + std::to_string(y));
}

void EngineSetItemText(HWND dialog, int id, LPCSTR text) {
    ShowAfterTitle(dialog, id, text ? text : "");
    TraceCall("EngineSetItemText", std::to_string(dialog) + ' ' + std::to_string(id) + ' ' + TraceText(text));
}

void EngineSetItemNumber(HWND dialog, int id, int value) {
    ShowAfterTitle(dialog, id, std::to_string(value));
    TraceCall("EngineSetItemNumber", std::to_string(dialog) + ' ' + std::to_string(id) + ' ' + std::to_string(value));
}

// The main dialog's topic in the engine's help file.
void EngineHelp(HWND dialog, WORD command, WORD context) {
    constexpr DWORD kMainDialogTopic = 100;
    BOOL shown =
        WinHelp(dialog, layer::torva2::EngineText(layer::torva2::kHelpFileText), HELP_CONTEXT, kMainDialogTopic);
    TraceCall("EngineHelp", std::to_string(dialog) + ' ' + std::to_string(command) + ' ' + std::to_string(context) +
                                " -> " + std::to_string(shown));
}
