// Password protection.
#include "shell/shell.h"

// Until password protection is built, the saver may always close.
BOOL CheckPassword(HWND) { return 1; }
