#pragma once

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QTemporaryFile;
class QWidget;

// How a form picks its photo: the largest size the picked picture is scaled down to, the
// JPEG quality of the files written, and the crop frame's locked ratio and title.
struct PhotoPickOptions {
    int maxWidth = 1200;
    int maxHeight = 800;
    int quality = 90;
    QSize aspect{3, 2};
    QString cropTitle;
};

// A JPEG file in the temporary folder, removed when the object goes.
using TemporaryPhoto = std::unique_ptr<QTemporaryFile>;

// Asks the open-file dialog (the file-selector plug-in's channel) for one picture. The
// file is decoded (a file that is not a picture is a failed pick), scaled down to fit
// maxWidth x maxHeight and written as a JPEG of the given quality. Nothing when the dialog
// was cancelled or the pick failed; the failure is written to the debug console, and
// `unreadable` (when given) is set when a file was chosen that is no picture.
QCoro::Task<TemporaryPhoto> pickImage(int maxWidth, int maxHeight, int quality,
                                      bool* unreadable = nullptr);

// Writes a picture as a temporary JPEG file; null when it cannot be written.
TemporaryPhoto writeTemporaryJpeg(const QImage& image, int quality);

// The photo of one form: pick, crop, and the cropped file kept until it is replaced or the
// form goes (the picker is the form's child, and its file goes with it).
class PhotoPicker : public QObject {
    Q_OBJECT
public:
    PhotoPicker(QWidget* form, PhotoPickOptions options);
    ~PhotoPicker() override;

    // Picks a picture and opens the crop step over the form's window. True when a new
    // photo was taken; false when the dialog or the crop was cancelled or either failed,
    // and then the photo held before stays. A chosen file that is no picture is told in a
    // snack bar over the form.
    QCoro::Task<bool> pick();

    bool hasPhoto() const { return static_cast<bool>(m_photo); }
    bool isPicking() const { return m_picking; }
    // The cropped JPEG file; empty without a photo.
    QString path() const;
    QImage image() const { return m_image; }
    void clear();

Q_SIGNALS:
    void photoChanged();

private:
    QPointer<QWidget> m_form;
    PhotoPickOptions m_options;
    TemporaryPhoto m_photo;
    QImage m_image;
    bool m_picking = false;
};
