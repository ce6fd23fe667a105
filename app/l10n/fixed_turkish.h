#pragma once

#include <QString>

// A text the system shows in Turkish whatever the interface language: it is fixed so, and
// never goes into the language tables (docs/architecture.md, "Texts fixed in Turkish").
// The mark is the way to find them all: grep FIXED_TURKISH.
#define FIXED_TURKISH(text) QStringLiteral(text)
