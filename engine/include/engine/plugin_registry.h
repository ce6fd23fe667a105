#pragma once

#include <QStringList>

#include "engine/export.h"

namespace engine {

// The plug-in names the running engine has handed out registrars for, in the order they were
// first asked for. Empty when no engine runs.
ENGINE_EXPORT QStringList registeredPluginNames();

}  // namespace engine
