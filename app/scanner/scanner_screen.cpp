/*
 * Puts a guest's scanning screen together and turns the first menu code seen into a navigation.
 * The screen creates the controller, stacks the painted layers, the labels and the buttons over
 * the camera view, and starts the camera as its last construction step. Detections come back
 * through a signal into _onDetect, where one flag lets a single code through. The child widgets
 * below sit in no common layout: place() computes their geometry and stacking, and runs after a
 * resize and after new texts, since both change the sizes it reads.
 */
#include "scanner/scanner_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "core/theme/app_theme.h"
#include "features/customer/domain/menu_code.h"
#include "l10n/app_localizations.h"
#include "router/app_router.h"
#include "scanner/scanner_controller.h"
#include "scanner/scanner_view.h"
#include "ui/icons.h"
#include "ui/styling.h"

namespace {

// Side of the aiming square in logical pixels; place() centres the square with the same number
// that fixes its size.
constexpr int kFrameSize = 280;

// A layer that only draws: clicks go through to what lies below.
class PaintedLayer : public QWidget {
public:
    PaintedLayer(std::function<void(QPainter&, const QRect&)> paint, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

// The outlined white button of the staff sign-in: icon and text centred together, the icon
// on the side where the text starts.
class OutlinedIconButton : public QPushButton {
public:
    OutlinedIconButton(const QString& icon, QWidget* parent) : QPushButton(parent), m_icon(icon) {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // fill in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
    }

    // Room for icon, gap and text plus 24 pixels on either side: a text 100 wide asks for 176. The
    // height is the font's plus 24 but at least 48, so a font 18 high still gives 48.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return QSize(20 + 8 + metrics.horizontalAdvance(text()) + 48,
                     qMax(48, metrics.height() + 24));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A new painter has no brush, so at rest only the outline is drawn and the picture below
        // shows through; hovering adds a faint white fill and pressing a stronger one.
        if (underMouse() || isDown()) painter.setBrush(QColor(255, 255, 255, isDown() ? 50 : 30));
        painter.setPen(QPen(Qt::white, 1));
        // The half-pixel inset puts the middle of the 1-pixel pen on pixel centres, so that the
        // outline is not cut at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

        const QFontMetrics metrics(font());
        const int iconSize = 20;
        const int gap = 8;
        // The text may take what is left after 16 pixels at each side, the icon and the gap; a
        // longer one is elided to this width below.
        const int textWidth =
            qMin(metrics.horizontalAdvance(text()), width() - 32 - iconSize - gap);
        const int contentWidth = iconSize + gap + textWidth;
        // Icon and text are centred as one block. In a button 200 wide with a text of 100 the
        // block is 128 wide and starts at 36: left to right the icon is at 36 and the text at 64,
        // right to left the text is at 36 and the icon at 144.
        const int left = (width() - contentWidth) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int iconX = rtl ? left + textWidth + gap : left;
        const int textX = rtl ? left : left + iconSize + gap;
        painter.drawPixmap(iconX, (height() - iconSize) / 2,
                           icons::pixmap(m_icon, iconSize, Qt::white, devicePixelRatioF()));
        painter.setFont(font());
        painter.drawText(QRect(textX, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignHCenter,
                         metrics.elidedText(text(), Qt::ElideRight, textWidth));
    }

private:
    QString m_icon;
};

}  // namespace

ScannerScreen::ScannerScreen(QWidget* parent)
    : QWidget(parent), _controller(new ScannerController(this)) {
    setObjectName(QStringLiteral("scannerScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // sheet selects by object name, so the black does not spread to the children.
    setAttribute(Qt::WA_StyledBackground);
    styling::apply(this,
                   [] { return QStringLiteral("QWidget#scannerScreen { background: black; }"); });

    m_view = new ScannerView(_controller, this);

    m_dim = new PaintedLayer(
        [](QPainter& p, const QRect& r) { p.fillRect(r, QColor(0, 0, 0, 128)); }, this);
    m_dim->setObjectName(QStringLiteral("scannerDimLayer"));

    const QColor primary = AppTheme::lightTheme().primary;
    // The colour is captured by value, so the layer keeps the one read during construction.
    // Insetting by 1.5, half the pen's width, keeps the whole stroke inside the square.
    m_frame = new PaintedLayer(
        [primary](QPainter& p, const QRect& r) {
            QPen pen(primary, 3);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), 16, 16);
        },
        this);
    m_frame->setObjectName(QStringLiteral("scannerFrame"));
    m_frame->setFixedSize(kFrameSize, kFrameSize);

    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("scannerTopBar"));
    auto* row = new QHBoxLayout(m_topBar);
    row->setContentsMargins(16, 16, 16, 16);
    // Balances the 48-pixel torch button at the other end, so that the title between them stays in
    // the middle of the bar.
    row->addSpacing(48);
    m_title = new QLabel(m_topBar);
    m_title->setObjectName(QStringLiteral("scanQrTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(AppTheme::font(20, 700));
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(m_title, 1);
    m_torchButton = new QToolButton(m_topBar);
    m_torchButton->setObjectName(QStringLiteral("torchButton"));
    m_torchButton->setFixedSize(48, 48);
    m_torchButton->setIconSize(QSize(24, 24));
    m_torchButton->setIcon(icons::icon(QStringLiteral("flash_on"), Qt::white));
    m_torchButton->setAutoRaise(true);
    m_torchButton->setCursor(Qt::PointingHandCursor);
    styling::setStyleSheet(m_torchButton, [=] {
        return QStringLiteral(
            "QToolButton { border: none; border-radius: 24px; background: transparent; }"
            "QToolButton:hover { background: rgba(255, 255, 255, 40); }");
    });
    row->addWidget(m_torchButton);
    connect(m_torchButton, &QToolButton::clicked, _controller, &ScannerController::toggleTorch);

    m_alignText = new QLabel(this);
    m_alignText->setObjectName(QStringLiteral("scanQrAlignLabel"));
    m_alignText->setAlignment(Qt::AlignCenter);
    m_alignText->setFont(AppTheme::font(16));
    m_alignText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    m_staffButton = new OutlinedIconButton(QStringLiteral("login"), this);
    m_staffButton->setObjectName(QStringLiteral("staffLoginButton"));
    m_staffButton->setFont(AppTheme::font(15, 500));
    connect(m_staffButton, &QPushButton::clicked, this,
            [] { AppRouter::router()->go(QStringLiteral("/login")); });

    // Connected before start(), so that no detection can come before the slot is there.
    // retranslate() also has to wait until here, because it writes to the labels and the button
    // and then places every layer.
    connect(_controller, &ScannerController::detected, this, &ScannerScreen::_onDetect);
    retranslate();
    _controller->start();
}

ScannerScreen::~ScannerScreen() = default;

// Frames without a menu code leave the flag alone, so scanning simply goes on. With a code "T5"
// the route becomes "/menu/T5".
void ScannerScreen::_onDetect(const BarcodeCapture& capture) {
    if (_isProcessing) return;
    const std::optional<QString> code = firstMenuCode(capture);
    if (!code) return;
    // Set before navigating, so that a detection delivered while go() is still running is already
    // turned away.
    _isProcessing = true;
    AppRouter::router()->go(QStringLiteral("/menu/") + *code);
}

void ScannerScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void ScannerScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_title->setText(l10n->scanQr());
    m_alignText->setText(l10n->scanQrAlign());
    m_staffButton->setText(l10n->staffLogin());
    // New texts can change the size hints that the top bar, the hint label and the button are
    // placed by.
    place();
}

void ScannerScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ScannerScreen::place() {
    const QRect area = rect();
    m_view->setGeometry(area);
    m_dim->setGeometry(area);
    // In an area 400 wide the square starts at 60. In one narrower than the square the offset is
    // negative, and both sides are cut equally.
    m_frame->move((area.width() - kFrameSize) / 2, (area.height() - kFrameSize) / 2);
    m_topBar->setGeometry(0, 0, area.width(), m_topBar->sizeHint().height());

    const int alignHeight = m_alignText->sizeHint().height();
    // The lower controls are measured from the bottom edge. In an area 800 high, a button 48 high
    // spans 712 to 760 and a hint 20 high spans 660 to 680, which leaves 32 pixels between them.
    m_alignText->setGeometry(0, area.height() - 120 - alignHeight, area.width(), alignHeight);
    const int buttonHeight = qMax(48, m_staffButton->sizeHint().height());
    m_staffButton->setGeometry(24, area.height() - 40 - buttonHeight, qMax(0, area.width() - 48),
                               buttonHeight);

    // Each raise() puts its widget on top of its siblings, so this order is the stacking order
    // from the dimming upwards. The view is not raised and stays at the bottom; raising the
    // dimming last would darken the controls.
    m_dim->raise();
    m_frame->raise();
    m_topBar->raise();
    m_alignText->raise();
    m_staffButton->raise();
}
