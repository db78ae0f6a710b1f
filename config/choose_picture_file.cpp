// Choosing a picture's file with the common file-open dialog. Until that
// dialog is built no file is ever chosen.
#include "config/picture_list.h"

WORD ChoosePictureFile(HWND, LPSTR) { return 1; }
