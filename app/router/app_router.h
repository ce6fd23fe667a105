#pragma once

#include "router/go_router.h"

class SettingsPage;

// The application's route table: the screens of its paths, and the one router over them.
class AppRouter {
public:
    // The application's one route table, built on first use.
    static GoRouter* router();
    // Tests: drop the table so the next router() builds a fresh one.
    static void resetForTests();
};

// Pushes `page` on the router's page stack, the one way every role opens a settings page. Its
// closeRequested() pops it while it is the page on top, and does nothing once the person has
// left it (a save that ends late).
void pushSettingsPage(SettingsPage* page);
