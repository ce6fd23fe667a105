#pragma once

// The plain, Qt-free handle a plug-in's registration function receives. The host passes it
// from the engine's registrar lookup straight to each plug-in.

#include "engine/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EnginePluginRegistrar* EnginePluginRegistrarRef;

#ifdef __cplusplus
}
#endif
