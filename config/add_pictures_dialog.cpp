// The add-pictures dialog (template 180). Until it is built it delivers
// nothing: the picture list is left as it was.
#include "config/picture_list.h"

WORD OpenAddPicturesDialog(HWND, AddPicturesResult* result) {
    result->count = 0;
    result->entries = nullptr;
    return 2;
}
