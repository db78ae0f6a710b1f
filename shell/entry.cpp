// The program's entry: Pen Windows, the settings section's name, the F1 hook,
// then saver or configuration mode by the command line.
#include "shell/entry.h"

#include "config/config.h"
#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "slideshow/slideshow.h"

namespace {

using RegisterPenAppProc = void (*)(WORD flags, BOOL registering);

constexpr WORD kPenRegisterFlag = 1;

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int) {
    Shell.instance = instance;

    // With Pen Windows present, this metric is the handle of its DLL. The address found there is
    // kept because the same function is called again with FALSE before the exit.
    HMODULE pen = static_cast<HMODULE>(GetSystemMetrics(SM_PENWINDOWS));
    Shell.penRegistration = GetProcAddress(pen, "RegisterPenApp");
    if (Shell.penRegistration) ProcAs<RegisterPenAppProc>(Shell.penRegistration)(kPenRegisterFlag, TRUE);

    // Loaded before anything else uses it: the name becomes both the settings section and the name
    // of the registered help message.
    LoadString(instance, kStrSectionName, Shell.sectionName, sizeof Shell.sectionName);
    SetSettingsSection(instance, Shell.sectionName);

    Shell.helpMessage = RegisterWindowMessage(Shell.sectionName);
    if (Shell.helpMessage != 0) {
        Shell.hookInstance = MakeProcInstanceOf(HELPMESSAGEFILTERHOOKFUNCTION, instance);
        Shell.previousHook = SetWindowsHook(WH_MSGFILTER, ProcAs<HOOKPROC>(Shell.hookInstance));
    }

    int exitCode;
    if (IsSaverSwitch(commandLine)) {
        exitCode = 0;
        // Without a window the loop is skipped and the exit code stays 0; GetMessage would
        // otherwise wait for a WM_QUIT that nothing posts.
        if (CreateSaverWindow(instance, previous)) {
            MSG msg;
            while (GetMessage(&msg, 0, 0, 0)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            exitCode = msg.wParam;
        }
    } else if (lstrcmpi(commandLine, "/c") == 0 || lstrcmpi(commandLine, "-c") == 0 ||
               lstrcmpi(commandLine, "c") == 0) {
        exitCode = RunConfiguration(instance, TRUE);
    } else {
        // An empty command line lands here, and so does "/s" followed by more text, since the
        // comparisons take the whole line.
        exitCode = RunConfiguration(instance, FALSE);
    }

    if (Shell.penRegistration) ProcAs<RegisterPenAppProc>(Shell.penRegistration)(kPenRegisterFlag, FALSE);
    if (Shell.helpMessage != 0) {
        // The hook is called through this procedure instance, so it has to be removed before the
        // instance is freed.
        UnhookWindowsHook(WH_MSGFILTER, ProcAs<HOOKPROC>(Shell.hookInstance));
        FreeProcInstance(Shell.hookInstance);
    }
    return exitCode;
}

BOOL IsSaverSwitch(LPCSTR commandLine) {
    return lstrcmpi(commandLine, "/s") == 0 || lstrcmpi(commandLine, "-s") == 0 || lstrcmpi(commandLine, "s") == 0;
}

BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previous) {
    // A second saver never starts.
    if (previous != 0) return FALSE;
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(kIconSaver));
    wc.hCursor = 0;
    wc.hbrBackground = GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "WindowsScreenSaverClass";
    if (!RegisterClass(&wc)) return FALSE;
    // The handle is stored only once CreateWindowEx returns; messages sent during creation, such
    // as WM_CREATE, still find the earlier value.
    Shell.saverWindow =
        CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "", WS_POPUP | WS_VISIBLE, 0, 0,
                       GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0, instance, nullptr);
    return Shell.saverWindow != 0;
}

BOOL RunConfiguration(HINSTANCE instance, BOOL ownedByActiveWindow) {
    FARPROC proc = MakeProcInstanceOf(SCREENSAVERCONFIGUREDIALOG, instance);
    if (!proc) return FALSE;
    HWND owner = ownedByActiveWindow ? GetActiveWindow() : 0;
    Shell.saverWindow = 0;
    // DialogBox returns only when the dialog has ended, so the instance can be freed right after
    // it. Its result is dropped: TRUE from this function does not tell OK from Cancel.
    DialogBox(instance, MAKEINTRESOURCE(kDlgConfigure), owner, ProcAs<DLGPROC>(proc));
    FreeProcInstance(proc);
    return TRUE;
}

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) return DefHookProc(code, wParam, lParam, &Shell.previousHook);
    // MSGF_DIALOGBOX is 0, so only dialog messages go on from here; a menu's (2) gets 0 and is
    // handled as usual.
    if (code > MSGF_DIALOGBOX) return 0;
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // F1 with no window to start from has no dialog to go to: it passes on.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && msg->hwnd != 0) {
        HWND target = msg->hwnd;
        // Climbs from the focused control to its dialog, for example from a combo box's edit to
        // the combo box to the dialog. The WS_CHILD test ends the climb there, because for a
        // window that is not a child GWW_HWNDPARENT gives the owner.
        while ((GetWindowLong(target, GWL_STYLE) & WS_CHILD) && GetWindowWord(target, GWW_HWNDPARENT) != 0)
            target = GetWindowWord(target, GWW_HWNDPARENT);
        // Posted, so the dialog opens its help after the hook has returned; DLGCHANGEPASSWORD
        // compares incoming messages with this number.
        PostMessage(target, Shell.helpMessage, 0, 0);
        // Nonzero marks the message as handled, so the key does not reach the control as well.
        return 1;
    }
    return DefHookProc(code, wParam, lParam, &Shell.previousHook);
}
