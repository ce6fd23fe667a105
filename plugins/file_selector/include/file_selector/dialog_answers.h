#pragma once

// Answers for the open-file dialog given in advance, so that screen tests pick an image
// without a modal dialog blocking them.

#include <QString>
#include <QVariantMap>

#include <optional>

#include "file_selector/file_selector_plugin.h"

namespace file_selector {

// The next "openFile" call answers this without showing a dialog: the chosen path, or no
// value for a cancelled dialog. Answers given in a row are used in that order.
FILE_SELECTOR_PLUGIN_EXPORT void answerNextOpenFile(std::optional<QString> path);

// Drops the answers not used yet.
FILE_SELECTOR_PLUGIN_EXPORT void clearOpenFileAnswers();

// The arguments of the latest "openFile" call, whether answered in advance or by the user.
FILE_SELECTOR_PLUGIN_EXPORT QVariantMap lastOpenFileArguments();

}  // namespace file_selector
