/*
 * Draws the collapsing header of the guest menu: a gradient with the restaurant's name in a band
 * at the bottom and a picture with the table's name above it. setExtent() drives everything: it
 * turns a height into a share between 0 and 1, from which the title's font size and the fading of
 * the upper part follow. layOut() then places both parts from m_extent, and runs again whenever
 * the widget is resized.
 */
#include "features/customer/presentation/widgets/menu_header.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/customer/presentation/widgets/menu_look.h"
#include "ui/icons.h"

namespace {
constexpr int kTitleBand = 48;  // the strip at the bottom of the header that holds the title
}  // namespace

MenuHeader::MenuHeader(const QString& restaurantName, const QString& tableName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("menuHeader"));
    m_title = new QLabel(restaurantName, this);
    m_title->setObjectName(QStringLiteral("restaurantNameLabel"));
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_title->setTextFormat(Qt::PlainText);

    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("menuHeaderBackground"));
    auto* column = new QVBoxLayout(m_background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(icons::label(QStringLiteral("restaurant"), 56, Qt::white, m_background), 0,
                      Qt::AlignHCenter);
    auto* badge = new QLabel(tableName, m_background);
    badge->setObjectName(QStringLiteral("tableNameLabel"));
    badge->setTextFormat(Qt::PlainText);
    badge->setFont(AppTheme::font(14, 600));
    badge->setAlignment(Qt::AlignCenter);
    // The 13px radius is half of the minimum height set below, which gives the badge round ends.
    badge->setStyleSheet(
        QStringLiteral("QLabel#tableNameLabel { color: white; background: rgba(255, 255, 255, 56);"
                       " border-radius: 13px; padding: 4px 14px; }"));
    badge->setMinimumHeight(26);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    m_opacity = new QGraphicsOpacityEffect(m_background);
    m_background->setGraphicsEffect(m_opacity);
    // Comes last, since it uses the title, the background and the opacity effect made above.
    setExtent(expanded);
}

void MenuHeader::setExtent(int height) {
    m_extent = qBound(collapsed, height, expanded);
    // The share is 1 when fully open and 0 when collapsed. A height of 118 gives 62 / 124 = 0.5,
    // so the font size is 20 and the upper part is half transparent.
    const double t = double(m_extent - collapsed) / (expanded - collapsed);
    resize(width(), m_extent);
    QFont font = AppTheme::font(int(18 + 4 * t), 700);
    m_title->setFont(font);
    // Called even though resizing may already have done so: the font was changed after the resize,
    // and the title's height with it.
    layOut();
    m_opacity->setOpacity(t);
    // An almost invisible upper part is hidden altogether: at height 58 the share is about 0.016
    // and it is gone, at 59 it is about 0.024 and it shows.
    m_background->setVisible(t > 0.02);
}

void MenuHeader::resizeEvent(QResizeEvent*) {
    layOut();
}

void MenuHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The look's own primary and secondary, under white text: in the dark look a shade
    // deeper, as the page around it is.
    const ThemeData& look = AppTheme::shown();
    // QColor::darker() takes a percentage: 100 leaves the colour as it is, 160 divides its
    // brightness by 1.6.
    const int depth = look.dark ? 160 : 100;
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, look.primary.darker(depth));
    gradient.setColorAt(1, look.secondary.darker(depth));
    painter.fillRect(rect(), gradient);
}

void MenuHeader::layOut() {
    const int titleHeight = m_title->sizeHint().height();
    // Centres the title in the bottom band. A title 28 pixels high sits at 142 in the open header
    // and at 18 in the collapsed one.
    const int titleTop = m_extent - kTitleBand + (kTitleBand - titleHeight) / 2;
    const int side = 16;
    // A header narrower than both margins gets a title of width 0, not a negative one.
    m_title->setGeometry(side, titleTop, qMax(0, width() - 2 * side), titleHeight);
    m_title->setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                          Qt::AlignVCenter);
    // The picture and the badge sit centred above the title band and leave with it.
    const QSize wanted = m_background->sizeHint();
    // When collapsed only 8 pixels are left above the band, so the top becomes negative and the
    // part slides out over the upper edge: with a height of 100 it goes from 20 when open to -42.
    const int room = m_extent - kTitleBand;
    m_background->setGeometry((width() - wanted.width()) / 2, (room - wanted.height()) / 2 + 4,
                              wanted.width(), wanted.height());
}
