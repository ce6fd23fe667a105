#pragma once

// Picking a photo in screen tests: the open-file dialog is answered in advance through the
// file-selector plug-in, and the in-window crop step is confirmed or cancelled by its
// buttons. Link the test with file_selector_plugin.

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <engine/messenger.h>
#include <file_selector/dialog_answers.h>
#include <file_selector/file_selector_plugin.h>

#include "ui/image_cropper.h"

namespace testing {

// Serves the channel "davavi/file_selector" as the host does. Call once per test program.
inline void registerFileSelector() {
    static EnginePluginRegistrar registrar(QStringLiteral("file_selector"));
    FileSelectorPluginRegisterWithRegistrar(&registrar);
}

// A picture file of the given size and colour in `dir`; `format` from the name's extension.
inline QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size,
                            QColor color = QColor(0xE0, 0x7A, 0x5F)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

// The next open-file dialog answers `path` (no value: cancelled).
inline void answerFileDialog(std::optional<QString> path) {
    file_selector::answerNextOpenFile(std::move(path));
}

// Waits for the crop step over the window of `context` and presses its confirm or cancel
// button. False when no crop step came up.
inline bool finishCrop(QWidget* context, bool confirm) {
    if (!QTest::qWaitFor([&] { return ImageCropper::current(context) != nullptr; }, 5000))
        return false;
    ImageCropper* cropper = ImageCropper::current(context);
    auto* button = cropper->findChild<QToolButton*>(confirm ? QStringLiteral("cropConfirmButton")
                                                            : QStringLiteral("cropCancelButton"));
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

}  // namespace testing
