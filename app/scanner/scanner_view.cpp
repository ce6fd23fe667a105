/*
 * Paints the latest camera frame, or shows an error text in its place when the controller reports
 * a failure. Frames arrive by signal, are converted to an image and wait in m_image for the next
 * paint; state changes lead to showState(), which reads state and reason back from the controller.
 */
#include "scanner/scanner_view.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "scanner/scanner_controller.h"
#include "ui/icons.h"

ScannerView::ScannerView(ScannerController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("scannerView"));
    // Tells Qt not to clear the background before painting, which obliges paintEvent to cover the
    // whole widget; its black fill does so.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_errorDisplay = new QWidget(this);
    m_errorDisplay->setObjectName(QStringLiteral("scannerErrorDisplay"));
    auto* column = new QVBoxLayout(m_errorDisplay);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(icons::label(QStringLiteral("no_photography"), 48, Qt::white, m_errorDisplay),
                      0, Qt::AlignHCenter);
    m_errorText = new QLabel(m_errorDisplay);
    m_errorText->setObjectName(QStringLiteral("scannerErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setFont(AppTheme::font(14));
    m_errorText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    column->addWidget(m_errorText);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_errorDisplay);

    connect(controller, &ScannerController::stateChanged, this, &ScannerView::showState);
    connect(controller, &ScannerController::frameChanged, this, [this](const QVideoFrame& frame) {
        // Only the picture on screen is converted; the decoder reads the frame itself.
        m_image = frame.toImage();
        update();
    });
    // Hides the error display at first, or shows it at once if the controller had already failed
    // before the signals were connected.
    showState();
}

void ScannerView::showState() {
    const bool failed = m_controller && m_controller->state() == ScannerController::State::Failed;
    m_errorText->setText(failed ? m_controller->errorText() : QString());
    m_errorDisplay->setVisible(failed);
    // Drops the last frame, so that the error text stands on black. Other states keep the image,
    // and the last picture stays until a new frame comes.
    if (failed) m_image = QImage();
    update();
}

void ScannerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull()) return;
    // Cover: scale until both sides fill the widget, then cut the overflow evenly.
    const QSizeF scaled =
        QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // An image of 640 by 480 in a widget of 400 by 800 scales to about 1067 by 800; the target
    // then starts at about -333, and the same width is cut off on the right.
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
