// Everything the program calls of the platform, in one include.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/types.h"
#include "platform/user/user.h"
#include "platform/winnls/winnls.h"
