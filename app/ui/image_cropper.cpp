/*
 * Shows a picture with a frame of a fixed ratio over it and hands back what the user framed. The
 * frame is kept in picture pixels; painting and hit tests map it to the widget with the scale and
 * the picture's place, worked out afresh from the widget's size, so resizing the widget leaves the
 * crop alone. Keys, wheel and dragging change the frame within the picture. The overlay around it
 * adds the bar, and closes with an image on confirming or with no value on cancelling, which the
 * waiting coroutine turns into an optional.
 */
#include "ui/image_cropper.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/styling.h"

namespace {
constexpr qreal kMargin = 24;   // room around the picture for the corner grips
// In widget pixels, like the margin and unlike the smallest side. Being less than the margin, it
// leaves the whole grip area inside the widget even for a frame corner on the picture's edge.
constexpr qreal kGrip = 14;     // how near a corner a press grabs it
constexpr qreal kMinSide = 32;  // smallest frame side, in picture pixels
}  // namespace

// An aspect with a zero or negative side gives a square frame, so the ratio is above zero wherever
// it divides.
CropArea::CropArea(QImage image, QSize aspect, QWidget* parent)
    : QWidget(parent),
      m_image(std::move(image)),
      m_ratio(aspect.height() > 0 && aspect.width() > 0 ? qreal(aspect.width()) / aspect.height()
                                                        : 1.0) {
    setObjectName(QStringLiteral("cropArea"));
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button down too, for the cursor to show what a press would grab.
    setMouseTracking(true);
    setMinimumSize(200, 150);
    // The frame starts as the largest one of the ratio, in the middle of the picture.
    const qreal iw = m_image.width();
    const qreal ih = m_image.height();
    // Full width is tried first, then full height if that is too tall: a 4000 × 3000 picture at
    // 1:1 gives 4000 × 4000, so the frame becomes 3000 × 3000 at (500, 0).
    QSizeF size(iw, iw / m_ratio);
    if (size.height() > ih) size = QSizeF(ih * m_ratio, ih);
    m_crop = QRectF(QPointF((iw - size.width()) / 2, (ih - size.height()) / 2), size);
}

// Position and size are rounded apart, so their sum can pass the picture's edge: in a picture 101
// wide, x 0.5 and width 100.5 become 1 and 101, ending at 102. The intersection cuts the width
// back to 100.
QRect CropArea::cropRect() const {
    const QRect rounded(qRound(m_crop.x()), qRound(m_crop.y()), qRound(m_crop.width()),
                        qRound(m_crop.height()));
    return rounded & m_image.rect();
}

// Widget pixels for one picture pixel, the smaller of the two fits: 1000 × 500 in a widget of 648
// × 448 gives 0.6 and 0.8, so 0.6. The lower limit keeps it above zero when the widget is smaller
// than its margins, since dragging divides by it.
qreal CropArea::scale() const {
    if (m_image.isNull()) return 1.0;
    const qreal sx = (width() - 2 * kMargin) / m_image.width();
    const qreal sy = (height() - 2 * kMargin) / m_image.height();
    return qMax<qreal>(0.01, qMin(sx, sy));
}

QRectF CropArea::imageRectOnScreen() const {
    const qreal s = scale();
    const QSizeF size(m_image.width() * s, m_image.height() * s);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

// Takes a wished frame and stores the nearest allowed one. The width leads and the height follows
// from the ratio; the centre is kept until the frame would leave the picture. In a 1000 × 500
// picture at 1:1, a frame 20 wide centred on (5, 5) becomes 32 × 32, and its left and top of -11
// become 0.
void CropArea::place(QRectF rect) {
    const qreal iw = m_image.width();
    const qreal ih = m_image.height();
    qreal w = qMax(rect.width(), qMin(kMinSide, qMin(iw, ih * m_ratio)));
    // The width is capped before the frame is moved, so that the ranges below have room for it.
    // The smallest width is lowered in the same way for a picture too small to hold it.
    w = qMin(w, qMin(iw, ih * m_ratio));
    const qreal h = w / m_ratio;
    const QPointF centre = rect.center();
    QRectF placed(centre.x() - w / 2, centre.y() - h / 2, w, h);
    placed.moveLeft(qBound(0.0, placed.left(), iw - w));
    placed.moveTop(qBound(0.0, placed.top(), ih - h));
    m_crop = placed;
    update();
}

void CropArea::resizeBy(qreal factor) {
    QRectF r = m_crop;
    const QPointF c = r.center();
    r.setSize(r.size() * factor);
    // Setting the size keeps the top left corner, so the centre has to be put back.
    r.moveCenter(c);
    place(r);
}

// Corners are tested before the inside, because their grip areas reach into the frame and would
// otherwise count as a move. Where the areas of a tiny frame overlap, the first in this order
// wins.
CropArea::Grip CropArea::gripAt(const QPointF& pos) const {
    const QRectF img = imageRectOnScreen();
    const qreal s = scale();
    const QRectF frame(img.topLeft() + m_crop.topLeft() * s, m_crop.size() * s);
    auto near = [&](QPointF corner) { return QLineF(corner, pos).length() <= kGrip; };
    if (near(frame.topLeft())) return Grip::TopLeft;
    if (near(frame.topRight())) return Grip::TopRight;
    if (near(frame.bottomLeft())) return Grip::BottomLeft;
    if (near(frame.bottomRight())) return Grip::BottomRight;
    if (frame.contains(pos)) return Grip::Move;
    return Grip::None;
}

void CropArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), AppTheme::colours().surfaceCropper);
    const QRectF img = imageRectOnScreen();
    p.drawImage(img, m_image);
    const qreal s = scale();
    const QRectF frame(img.topLeft() + m_crop.topLeft() * s, m_crop.size() * s);

    QPainterPath outside;
    outside.addRect(img);
    QPainterPath inside;
    inside.addRect(frame);
    // Only the picture outside the frame is darkened; the part to be kept shows its true colours.
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));

    // Thirds, as a guide for placing the dish.
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    for (int i = 1; i < 3; ++i) {
        const qreal x = frame.left() + frame.width() * i / 3;
        const qreal y = frame.top() + frame.height() * i / 3;
        p.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        p.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    p.setPen(QPen(hasFocus() ? AppTheme::colours().accent.lighter(150) : QColor(Qt::white), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap));
    // At most a third of the shorter side, so that the arms from two corners never meet: a frame
    // 30 high gets arms of 10.
    const qreal arm = qMin<qreal>(18, qMin(frame.width(), frame.height()) / 3);
    for (const QPointF& corner :
         {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
        // Each arm points into the frame, so its direction depends on which side the corner is on.
        const qreal dx = corner.x() == frame.left() ? arm : -arm;
        const qreal dy = corner.y() == frame.top() ? arm : -arm;
        p.drawLine(corner, corner + QPointF(dx, 0));
        p.drawLine(corner, corner + QPointF(0, dy));
    }
}

void CropArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    m_grip = gripAt(event->position());
    m_pressPos = event->position();
    // The drag is measured from this frame and press point, not from the last move. A frame held
    // at the picture's edge therefore stays in step with the pointer when it comes back.
    m_pressCrop = m_crop;
}

void CropArea::mouseMoveEvent(QMouseEvent* event) {
    if (m_grip == Grip::None) {
        const Grip over = gripAt(event->position());
        if (over == Grip::Move) {
            setCursor(Qt::SizeAllCursor);
        } else if (over == Grip::TopLeft || over == Grip::BottomRight) {
            setCursor(Qt::SizeFDiagCursor);
        } else if (over != Grip::None) {
            setCursor(Qt::SizeBDiagCursor);
        } else {
            unsetCursor();
        }
        return;
    }
    const qreal s = scale();
    // From widget to picture pixels: at a scale of 0.5, a drag of 10 moves the frame by 20.
    const QPointF delta = (event->position() - m_pressPos) / s;
    if (m_grip == Grip::Move) {
        place(m_pressCrop.translated(delta));
        return;
    }
    // A corner: the opposite corner stays; the frame follows the pointer at its ratio.
    const QRectF r = m_pressCrop;
    const bool left = m_grip == Grip::TopLeft || m_grip == Grip::BottomLeft;
    const bool top = m_grip == Grip::TopLeft || m_grip == Grip::TopRight;
    const QPointF anchor(left ? r.right() : r.left(), top ? r.bottom() : r.top());
    const QPointF moved =
        (left ? (top ? r.topLeft() : r.bottomLeft()) : (top ? r.topRight() : r.bottomRight())) +
        delta;
    // The direction that asks for the larger frame decides: at a ratio of 2, a pointer 100 across
    // and 80 down from the anchor gives max(100, 160), so 160 wide.
    qreal w = qMax(qAbs(moved.x() - anchor.x()), qAbs(moved.y() - anchor.y()) * m_ratio);
    // The room from the fixed corner to the picture's edge on the dragged side. It limits the
    // width, and the smallest width too when the anchor is close to that edge.
    const qreal roomX = left ? anchor.x() : m_image.width() - anchor.x();
    const qreal roomY = top ? anchor.y() : m_image.height() - anchor.y();
    w = qBound(qMin(kMinSide, qMin(roomX, roomY * m_ratio)), w, qMin(roomX, roomY * m_ratio));
    const qreal h = w / m_ratio;
    // Set directly, as place() would keep the centre rather than the fixed corner.
    m_crop = QRectF(left ? anchor.x() - w : anchor.x(), top ? anchor.y() - h : anchor.y(), w, h);
    update();
}

void CropArea::mouseReleaseEvent(QMouseEvent*) {
    m_grip = Grip::None;
}

void CropArea::wheelEvent(QWheelEvent* event) {
    // Only the direction counts: one event is one step, however far the wheel turned. Rolling
    // forward narrows the frame.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) resizeBy(steps > 0 ? 0.9 : 1.0 / 0.9);
    event->accept();
}

void CropArea::keyPressEvent(QKeyEvent* event) {
    // A twentieth of the frame's width, so a small frame moves more finely: 50 picture pixels for
    // a width of 1000, and 4 for a width of 60.
    const qreal step = qMax<qreal>(4, m_crop.width() / 20);
    switch (event->key()) {
        case Qt::Key_Left:
            place(m_crop.translated(-step, 0));
            break;
        case Qt::Key_Right:
            place(m_crop.translated(step, 0));
            break;
        case Qt::Key_Up:
            place(m_crop.translated(0, -step));
            break;
        case Qt::Key_Down:
            place(m_crop.translated(0, step));
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            resizeBy(1.0 / 0.9);
            break;
        case Qt::Key_Minus:
            resizeBy(0.9);
            break;
        default:
            // The base class leaves the key unaccepted, so Enter and Escape go on to the cropper's
            // own handler.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

ImageCropper::ImageCropper(QWidget* context, QImage image, QSize aspect, const QString& title)
    : Overlay(context->window(), AppTheme::colours().surfaceCropper) {
    setObjectName(QStringLiteral("imageCropper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("cropToolbar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    styling::setStyleSheet(bar, [=] {
        return QStringLiteral(
                   "QFrame#cropToolbar { background: %1; }"
                   "QToolButton { border: none; background: transparent; padding: 6px; }"
                   "QToolButton:focus { background: rgba(255, 255, 255, 0.18); border-radius: "
                   "20px; }")
            .arg(AppTheme::colours().accent.name());
    });
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    m_cancel = new QToolButton(bar);
    m_cancel->setObjectName(QStringLiteral("cropCancelButton"));
    // A plain colour rather than a role, so icons::recolour() finds no record of it and the icon
    // stays white.
    m_cancel->setIcon(icons::icon(QStringLiteral("close"), Qt::white));
    m_cancel->setIconSize(QSize(24, 24));
    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("cropTitle"));
    m_title->setFont(AppTheme::font(18, 600));
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_confirm = new QToolButton(bar);
    m_confirm->setObjectName(QStringLiteral("cropConfirmButton"));
    m_confirm->setIcon(icons::icon(QStringLiteral("check"), Qt::white));
    m_confirm->setIconSize(QSize(24, 24));
    row->addWidget(m_cancel);
    row->addSpacing(8);
    row->addWidget(m_title, 1);
    row->addWidget(m_confirm);
    layout->addWidget(bar);

    m_area = new CropArea(std::move(image), aspect, this);
    layout->addWidget(m_area, 1);

    // The frame is what the keyboard works on first: arrows move it, + and - zoom, Enter
    // applies and Escape cancels; Tab goes on to the bar's buttons.
    setTabOrder(m_area, m_cancel);
    setTabOrder(m_cancel, m_confirm);
    // Closing without a value is what exec() reads as cancelled.
    connect(m_cancel, &QToolButton::clicked, this, [this] { close(); });
    connect(m_confirm, &QToolButton::clicked, this,
            [this] { close(QVariant::fromValue(m_area->croppedImage())); });
    // Needs the buttons, the title and the crop area, so it comes after all of them are made.
    retranslate();
    m_area->setFocus(Qt::OtherFocusReason);
}

// The frame takes the keyboard, though the cancel button comes first in the layout.
void ImageCropper::focusFirstControl() {
    m_area->setFocus(Qt::PopupFocusReason);
}

void ImageCropper::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    ui::setActionText(m_cancel, l10n->cancel());
    ui::setActionText(m_confirm, l10n->confirm());
    // The frame reads as what it is for: the step's title.
    m_area->setAccessibleName(m_title->text());
}

void ImageCropper::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    Overlay::changeEvent(event);
}

void ImageCropper::keyPressEvent(QKeyEvent* event) {
    // Escape ends the crop step alone, never the page beneath.
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button, so that Enter and a click give the result by one path.
        m_confirm->click();
        event->accept();
    } else {
        Overlay::keyPressEvent(event);
    }
}

// Waits without blocking the event loop. Cancelling is told by the invalid value, not by looking
// at the image, and after the wait only the local value is used, no member.
QCoro::Task<std::optional<QImage>> ImageCropper::exec() {
    const QVariant value = co_await result();
    if (!value.isValid()) co_return std::nullopt;
    co_return value.value<QImage>();
}

ImageCropper* ImageCropper::current(QWidget* context) {
    for (auto* cropper :
         context->window()->findChildren<ImageCropper*>(Qt::FindDirectChildrenOnly)) {
        // A closed cropper may still be among the window's children, so it is passed over.
        if (!cropper->isClosed()) return cropper;
    }
    return nullptr;
}
