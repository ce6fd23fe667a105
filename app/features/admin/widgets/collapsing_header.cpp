/*
 * Keeps a header lying over the top of a scroll area's viewport and shrinks it as the content
 * scrolls. Scrolling, a move or resize of the area or its viewport, and most setters lead to
 * place(), which derives the height from the scroll bar and sets the geometry. A change of size
 * then reaches resizeEvent(), which arranges the children and fades the expanded content. The
 * header takes no part in the scroll area's own layout; it only follows it.
 */
#include "features/admin/widgets/collapsing_header.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/styling.h"

// The scroll area must not be null, as its viewport and scroll bar are used right here.
CollapsingHeader::CollapsingHeader(QScrollArea* scroll, int expandedHeight, int collapsedHeight,
                                   QWidget* parent)
    : QWidget(parent), m_scroll(scroll), m_expanded(expandedHeight), m_collapsed(collapsedHeight) {
    setObjectName(QStringLiteral("collapsingHeader"));
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(24, 24));
    m_back->setFixedSize(40, 40);
    ui::setActionText(m_back, &AppLocalizations::back);
    m_back->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(m_back, &QToolButton::clicked, this, &CollapsingHeader::backClicked);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setFont(AppTheme::font(18, 600));
    m_title->setAlignment(Qt::AlignCenter);
    styling::setStyleSheet(m_title, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg(AppTheme::colours().onColour.name());
    });
    m_watchedArea = scroll;
    m_watchedViewport = scroll->viewport();
    scroll->installEventFilter(this);
    // The viewport is watched as well, since it can change size while the area does not, for
    // instance when a scroll bar appears.
    scroll->viewport()->installEventFilter(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    place();
}

void CollapsingHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

void CollapsingHeader::setGradient(ColourRole from, ColourRole to) {
    m_from = from;
    m_to = to;
    update();
}

void CollapsingHeader::setExpandedContent(QWidget* content) {
    m_content = content;
    content->setParent(this);
    content->setGraphicsEffect(new QGraphicsOpacityEffect(content));
    // Setting a new parent hides a widget, so it has to be shown again.
    content->show();
    place();
}

// The widget keeps its parent, yet place() positions it in the coordinates of the header's parent,
// so both need the same one.
void CollapsingHeader::setPinnedBelow(QWidget* widget, int height) {
    m_pinned = widget;
    m_pinnedHeight = height;
    widget->setFixedHeight(height);
    place();
}

bool CollapsingHeader::eventFilter(QObject* watched, QEvent* event) {
    // Events also arrive while the scroll area is being destroyed: compare plain objects, and
    // touch the area only for a move or resize of the living one.
    const bool geometry = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    if (geometry && (watched == m_watchedArea.data() || watched == m_watchedViewport.data()))
        place();
    return QWidget::eventFilter(watched, event);
}

void CollapsingHeader::resizeEvent(QResizeEvent*) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_back->setIcon(
        icons::icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
                    &ColourRoles::onColour));
    m_back->move(rtl ? width() - 8 - m_back->width() : 8, (m_collapsed - m_back->height()) / 2);
    // 56 pixels stay free on both sides (8 + 40 for the button + 8), which keeps the title centred
    // whichever side the button is on.
    m_title->setGeometry(56, 0, qMax(0, width() - 112), m_collapsed);
    if (m_content) {
        const int h = m_expanded - m_collapsed;
        // Anchored to the bottom edge, so the content slides up while fading. With heights 200 and
        // 56, h is 144; at a current height of 128 the top is -16 and the opacity 72 / 144 = 0.5.
        m_content->setGeometry(0, height() - h, width(), h);
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect()))
            effect->setOpacity(qBound(0.0, double(height() - m_collapsed) / qMax(1, h), 1.0));
    }
}

void CollapsingHeader::place() {
    if (!m_scroll) return;
    const int offset = m_scroll->verticalScrollBar()->value();
    // With heights 200 and 56, an offset of 50 gives 150, and from 144 on it stays 56.
    const int h = qMax(m_collapsed, m_expanded - offset);
    // Over the scroll area's viewport, leaving its scroll bar free.
    QWidget* viewport = m_scroll->viewport();
    const QPoint topLeft =
        parentWidget() ? viewport->mapTo(parentWidget(), QPoint(0, 0)) : QPoint();
    setGeometry(topLeft.x(), topLeft.y(), viewport->width(), h);
    raise();
    if (m_pinned) {
        m_pinned->setGeometry(topLeft.x(), topLeft.y() + h, viewport->width(), m_pinnedHeight);
        // Raised after the header, so it ends up on top of it.
        m_pinned->raise();
    }
}

void CollapsingHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // In the look shown now. Without roles of its own, the look's primary and secondary: dark
    // enough under the ink in either look.
    const ThemeData& shown = AppTheme::shown();
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    // Each end falls back separately, and roles are resolved at paint time.
    gradient.setColorAt(0, m_from ? shown.colours.*m_from : shown.primary);
    gradient.setColorAt(1, m_to ? shown.colours.*m_to : shown.secondary);
    p.fillRect(rect(), gradient);
}
