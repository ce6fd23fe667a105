#pragma once

namespace engine {

// Rebuilds the font database from the fonts installed now, keeping the application's own
// fonts, and has every widget pick the result up.
void reloadSystemFonts();

}  // namespace engine
