/*
 * Owns the one process-wide locator and exposes it as getIt.
 */
#include "core/di/injection.h"

static GetIt g_locator;
GetIt& getIt = g_locator;
