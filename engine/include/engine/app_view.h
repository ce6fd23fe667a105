#pragma once

#include <QWidget>

#include "engine/export.h"

namespace engine {

// The view the running engine shows; the application puts its root view inside it.
// Null when no engine runs (tests build the application's views on their own).
ENGINE_EXPORT QWidget* currentView();

}  // namespace engine
