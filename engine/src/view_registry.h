#pragma once

#include <QWidget>

namespace engine {

// Set by the view controller when its view is created and cleared when it goes.
void setCurrentView(QWidget* view);

}  // namespace engine
