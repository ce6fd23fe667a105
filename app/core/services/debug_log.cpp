/*
 * Logs each line at info level, unquoted, under one category.
 */
#include "core/services/debug_log.h"

Q_LOGGING_CATEGORY(lcDebugConsole, "davavi.debug")

void debugPrint(const QString& line) {
    qCInfo(lcDebugConsole).noquote() << line;
}
