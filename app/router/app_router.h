#pragma once

#include "router/go_router.h"

// The application's route table: the screens of its paths, and the one router over them.
class AppRouter {
public:
    // The application's one route table, built on first use.
    static GoRouter* router();
    // Tests: drop the table so the next router() builds a fresh one.
    static void resetForTests();
};
