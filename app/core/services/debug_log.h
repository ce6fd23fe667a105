#pragma once

#include <QLoggingCategory>
#include <QString>

// The debug console: background outcomes (synchronisations, push service, sign-in steps)
// are written here as one line each, starting with a status emoji. Tests capture the
// category with a message handler.
Q_DECLARE_LOGGING_CATEGORY(lcDebugConsole)

void debugPrint(const QString& line);
