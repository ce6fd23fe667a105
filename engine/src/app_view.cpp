/*
 * Holds one process-wide view pointer without owning it; setCurrentView(nullptr) clears it.
 */
#include "engine/app_view.h"

#include "view_registry.h"

namespace engine {

static QWidget* g_currentView = nullptr;

QWidget* currentView() {
    return g_currentView;
}

void setCurrentView(QWidget* view) {
    g_currentView = view;
}

}  // namespace engine
