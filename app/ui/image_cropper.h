#pragma once

#include <QCoroTask>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

#include "ui/overlay.h"

class QLabel;
class QToolButton;

// The picture with a crop frame over it, locked to one aspect ratio. The frame is moved by
// dragging inside it, resized by dragging a corner or by the wheel, and by keyboard: the
// arrows move it, + and - resize it.
class CropArea : public QWidget {
    Q_OBJECT
public:
    CropArea(QImage image, QSize aspect, QWidget* parent = nullptr);

    // The frame in the picture's own pixels.
    QRect cropRect() const;
    QImage croppedImage() const { return m_image.copy(cropRect()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Grip { None, Move, TopLeft, TopRight, BottomLeft, BottomRight };
    QRectF imageRectOnScreen() const;
    qreal scale() const;
    Grip gripAt(const QPointF& pos) const;
    // Resizes about the centre by a factor, keeping the ratio and staying in the picture.
    void resizeBy(qreal factor);
    void place(QRectF rect);

    QImage m_image;
    qreal m_ratio;  // width / height
    QRectF m_crop;  // picture pixels
    Grip m_grip = Grip::None;
    QPointF m_pressPos;
    QRectF m_pressCrop;
};

// The crop step after a photo is picked: a page over the whole window with an indigo bar
// holding the title, a cancel and a confirm button (white), and the picture under a frame
// locked to the given ratio. There is no cropper on the desktop, so the application has its
// own, drawn inside the window.
class ImageCropper : public Overlay {
    Q_OBJECT
public:
    ImageCropper(QWidget* context, QImage image, QSize aspect, const QString& title);

    CropArea* area() const { return m_area; }

    // The cropped picture, or nothing when the crop was cancelled.
    QCoro::Task<std::optional<QImage>> exec();

    // The cropper open in the window of `context`, if any (tests).
    static ImageCropper* current(QWidget* context);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusFirstControl() override;

private:
    void retranslate();

    CropArea* m_area;
    QLabel* m_title;
    QToolButton* m_cancel;
    QToolButton* m_confirm;
};
