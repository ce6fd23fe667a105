#include "ui/photo_picker.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryFile>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <engine/messenger.h>

#include "core/services/debug_log.h"
#include "l10n/app_localizations.h"
#include "ui/focus_return.h"
#include "ui/image_cropper.h"
#include "ui/snack_bar.h"

namespace {

const QString kChannel = QStringLiteral("davavi/file_selector");
// How long the platform has to report the window active again after the file dialog.
constexpr int kActivationWaitMs = 250;

QVariantMap imageRequest() {
    QVariantMap group;
    group.insert(
        QStringLiteral("extensions"),
        QVariantList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                     QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp")});
    QVariantMap arguments;
    arguments.insert(QStringLiteral("acceptedTypeGroups"), QVariantList{group});
    return arguments;
}

}  // namespace

TemporaryPhoto writeTemporaryJpeg(const QImage& image, int quality) {
    auto file =
        std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("photo_XXXXXX.jpg")));
    if (!file->open()) return nullptr;
    QImageWriter writer(file.get(), "jpeg");
    writer.setQuality(quality);
    // JPEG has no transparency: a see-through picture gets a white ground, not black.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    if (!writer.write(opaque)) return nullptr;
    file->flush();
    file->close();
    return file;
}

QCoro::Task<TemporaryPhoto> pickImage(int maxWidth, int maxHeight, int quality, bool* unreadable) {
    QString path;
    try {
        const QVariantMap request = imageRequest();
        const QVariant answer = co_await engine::Messenger::instance().invokeMethod(
            kChannel, QStringLiteral("openFile"), request);
        path = answer.toString();
    } catch (const engine::ChannelError& e) {
        debugPrint(QStringLiteral("Image pick failed: ") + e.message());
        co_return TemporaryPhoto();
    }
    if (path.isEmpty()) co_return TemporaryPhoto();

    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        debugPrint(QStringLiteral("Image pick failed: ") + reader.errorString());
        if (unreadable) *unreadable = true;
        co_return TemporaryPhoto();
    }
    if (image.width() > maxWidth || image.height() > maxHeight) {
        image = image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    co_return writeTemporaryJpeg(image, quality);
}

PhotoPicker::PhotoPicker(QWidget* form, PhotoPickOptions options)
    : QObject(form), m_form(form), m_options(std::move(options)) {}

PhotoPicker::~PhotoPicker() = default;

QString PhotoPicker::path() const {
    return m_photo ? m_photo->fileName() : QString();
}

void PhotoPicker::clear() {
    m_photo.reset();
    m_image = QImage();
    Q_EMIT photoChanged();
}

QCoro::Task<bool> PhotoPicker::pick() {
    // One pick at a time: a second tap while the file dialog or the crop step is open is
    // not taken.
    if (m_picking) co_return false;
    m_picking = true;
    QPointer<PhotoPicker> self(this);
    // The control that asked for the photo ("Resim Ekle"): the keyboard comes back to it after
    // the file dialog and the crop step, whatever the dialog's window did with the focus.
    const focusreturn::Mark opener = focusreturn::current();
    bool unreadable = false;
    TemporaryPhoto picked =
        co_await pickImage(m_options.maxWidth, m_options.maxHeight, m_options.quality, &unreadable);
    if (!self) co_return false;
    m_picking = false;
    // The file dialog was a window of its own: the form's window takes the keys again, and
    // after a cancelled pick they are on the opener.
    if (m_form) {
        QWidget* window = m_form->window();
        const auto giveBack = [opener, cancelled = !picked] {
            const QWidget* focused = QApplication::focusWidget();
            if (cancelled && (!opener.widget || focused != opener.widget.data()))
                focusreturn::restore(opener);
        };
        if (!window->isActiveWindow()) window->activateWindow();
        giveBack();
        // Some X11 window managers (xfwm4) give the window the keys back without telling the
        // toolkit, as they count the window as active all along: the toolkit is told itself,
        // once the platform had the time to say it.
        QTimer::singleShot(kActivationWaitMs, window, [window, giveBack] {
            if (!window->isVisible()) return;
            if (!QApplication::activeWindow()) QApplication::setActiveWindow(window);
            // The layer under it may have taken the keys for its first field meanwhile.
            giveBack();
        });
    }
    if (m_form && unreadable) {
        // A file that is no picture would otherwise leave the form as if nothing was chosen.
        if (const AppLocalizations* l10n = AppLocalizations::of(m_form))
            showErrorSnackBar(m_form, l10n->imageUnreadable());
    }
    if (!m_form || !picked) co_return false;
    const QImage image(picked->fileName());
    picked.reset();
    if (image.isNull()) co_return false;

    m_picking = true;
    auto* cropper = new ImageCropper(m_form, image, m_options.aspect, m_options.cropTitle);
    if (opener.isSet()) cropper->setFocusBefore(opener);
    const std::optional<QImage> cropped = co_await cropper->exec();
    if (!self) co_return false;
    m_picking = false;
    if (!cropped || cropped->isNull()) co_return false;
    TemporaryPhoto file = writeTemporaryJpeg(*cropped, m_options.quality);
    if (!file) {
        debugPrint(QStringLiteral("Image crop failed: the cropped picture could not be written"));
        co_return false;
    }
    m_photo = std::move(file);
    m_image = *cropped;
    Q_EMIT photoChanged();
    co_return true;
}
