// The program's resources: string table, dialog templates, cursor.
#pragma once

#include "platform/user/resource.h"

const layer::ModuleResources& PetalResources();
