#pragma once

// CommandLineToArgvW lives with the other command-line functions in the layer's windows.h.
#include <windows.h>
