/*
 * Ties the string, dialog and cursor tables, each a pointer with its row count, into one module
 * record that is built on the first call and returned by reference.
 */
#include "resources/resources.h"

extern const layer::StringResource kPetalStrings[];
extern const size_t kPetalStringCount;
extern const layer::DialogTemplate kPetalDialogs[];
extern const size_t kPetalDialogCount;
extern const layer::CursorResource kPetalCursors[];
extern const size_t kPetalCursorCount;

const layer::ModuleResources& PetalResources() {
    static const layer::ModuleResources module{
        "PETAL",
        "SCRNSAVE : ペタリナ",
        {kPetalStrings, kPetalStringCount},
        {kPetalDialogs, kPetalDialogCount},
        {kPetalCursors, kPetalCursorCount},
    };
    return module;
}
