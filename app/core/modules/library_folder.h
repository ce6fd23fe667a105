#pragma once

#include <QString>

// The folder of the application library itself (which the engine may have loaded through a
// link): the libraries loaded on first use (the scanner, the network) are installed beside
// it.
QString applicationLibraryFolder();
