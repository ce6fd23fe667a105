/*
 * Builds the guest's floating cart button and the contents of the cart sheet. The button is fed
 * through setFigures(), which also fits its width to the total. The sheet reads the cart only
 * while it is constructed and makes one row for each cart line. After that it changes nothing in
 * the cart itself: presses leave as lineChanged() and placeOrderRequested() for the owner to act
 * on. The row buttons gathered in m_lineButtons and the order button are switched together by
 * setSubmitting().
 */
#include "features/customer/presentation/widgets/cart_sheet.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/customer/domain/guest_cart.h"
#include "features/customer/domain/menu_response.h"
#include "features/customer/presentation/widgets/menu_look.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/styling.h"

using guestlook::alignToStart;
using guestlook::iconButton;
using guestlook::primaryColor;

namespace {
// The cart's title, which the guest menu shows in Turkish whatever the interface language
// (see "Texts fixed in Turkish" in docs/architecture.md).
const QString kCartTitle = FIXED_TURKISH("Sepetim");
}  // namespace

CartButton::CartButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("cartButton"));
    setCursor(Qt::PointingHandCursor);
    // The 28px corner radius below is half of this height, which makes the ends round;
    // setFigures() repeats the 56, so change all three together.
    setFixedHeight(56);
    // The colours are looked up inside the function, so each run takes the accent of that moment.
    styling::setStyleSheet(this, [] {
        return QStringLiteral(
                   "QPushButton#cartButton { background: %1; border: none; border-radius: 28px; }"
                   "QPushButton#cartButton:hover { background: %2; }")
            .arg(primaryColor().name(), primaryColor().darker(110).name());
    });
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 24, 0);
    row->setSpacing(12);
    auto* iconBox = new QWidget(this);
    iconBox->setFixedSize(34, 30);
    // Presses on the icon, the badge or the total must reach the button beneath, so the box and
    // the total label let mouse events through.
    iconBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* icon = icons::label(QStringLiteral("shopping_cart"), 24, Qt::white, iconBox);
    icon->move(0, 4);
    m_badge = new QLabel(iconBox);
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setObjectName(QStringLiteral("cartBadgeLabel"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFont(AppTheme::font(11, 700));
    styling::setStyleSheet(m_badge, [] {
        return QStringLiteral(
                   "QLabel#cartBadgeLabel { background: %1; color: %2; "
                   "border-radius: 9px; padding: 0 4px; }")
            .arg(AppTheme::colours().dangerStrong.name())
            .arg(AppTheme::colours().onColour.name());
    });
    m_badge->setMinimumSize(18, 18);
    row->addWidget(iconBox);
    m_total = new QLabel(this);
    m_total->setTextFormat(Qt::PlainText);
    m_total->setObjectName(QStringLiteral("cartTotalLabel"));
    m_total->setFont(AppTheme::font(17, 700));
    m_total->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_total->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_total);
}

// The badge lies in no layout, so it is sized and placed by hand, in this order: text, natural
// width, at least 18 pixels, then its right edge against that of the icon box. In the 34-pixel box
// an 18-pixel badge lands at x = 16 and a 24-pixel one at x = 10, so a longer count grows to the
// left.
void CartButton::setFigures(qint64 count, double amount) {
    m_badge->setText(QString::number(count));
    m_badge->adjustSize();
    m_badge->resize(qMax(18, m_badge->width()), 18);
    m_badge->move(m_badge->parentWidget()->width() - m_badge->width(), 0);
    m_total->setText(formatMoneyTwoDecimals(amount));
    // The layout is brought up to date now instead of on a later event, so the width taken next is
    // that of the new total. Only the size changes here; the button's position is left to its
    // owner.
    layout()->activate();
    resize(layout()->sizeHint().width(), 56);
}

// The sheet is made without a parent, so the caller must give it one or delete it. No reference to
// the cart is kept, so the cart may change afterwards without the sheet following. A null l10n is
// allowed and leaves the order button without text.
CartSheet::CartSheet(const GuestCart& cart, bool submitting, const AppLocalizations* l10n,
                     const ThemeData& theme) {
    setObjectName(QStringLiteral("cartSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);

    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(20, 4, 20, 12);
    auto* title = new QLabel(kCartTitle, this);
    title->setObjectName(QStringLiteral("cartTitleLabel"));
    alignToStart(title);
    title->setFont(AppTheme::font(20, 700));
    headingRow->addWidget(title, 1);
    auto* total = new QLabel(formatMoneyTwoDecimals(cart.total()), this);
    total->setObjectName(QStringLiteral("cartSheetTotalLabel"));
    total->setFont(AppTheme::font(20, 700));
    styling::setStyleSheet(total,
                           [] { return QStringLiteral("color: %1;").arg(primaryColor().name()); });
    headingRow->addWidget(total);
    column->addLayout(headingRow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: palette(midlight); border: none;"));
    column->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cartLinesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines lie on the sheet's own surface.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea#cartLinesScroll, QWidget#cartLines { background: transparent; }"));
    // The viewport is a widget of its own between the scroll area and the lines, and the style
    // sheet above does not name it, so its fill is turned off separately.
    scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget() below hands it to the scroll area.
    auto* linesBox = new QWidget;
    linesBox->setObjectName(QStringLiteral("cartLines"));
    auto* lines = new QVBoxLayout(linesBox);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(0);
    for (int i = 0; i < cart.lines().size(); ++i)
        lines->addWidget(buildLine(cart, i, theme, linesBox));
    // Takes up the spare height, so a few lines stay at the top instead of spreading over the
    // sheet.
    lines->addStretch(1);
    scroll->setWidget(linesBox);
    column->addWidget(scroll, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(20, 12, 20, 0);
    m_placeOrder = new BusyButton(l10n ? l10n->placeOrder() : QString(), this);
    m_placeOrder->setObjectName(QStringLiteral("placeOrderButton"));
    m_placeOrder->setMinimumHeight(52);
    // One signal is passed on as the other; sending the order is up to whoever listens.
    connect(m_placeOrder, &QPushButton::clicked, this, &CartSheet::placeOrderRequested);
    buttonRow->addWidget(m_placeOrder);
    column->addLayout(buttonRow);
    // Comes last because it needs the order button and the buttons of every line. A sheet made
    // while an order is on its way thus starts out at rest.
    setSubmitting(submitting);
}

// Builds the row for the cart line at position i, which must lie within cart.lines(). The buttons
// report that position and not the product, so a row is only right as long as the lines keep their
// order.
QWidget* CartSheet::buildLine(const GuestCart& cart, int i, const ThemeData& theme,
                              QWidget* parent) {
    const Json& line = cart.lines()[i];
    auto* rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QStringLiteral("cartLine"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(20, 8, 16, 8);
    row->setSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(menu::productName(line), rowWidget);
    name->setObjectName(QStringLiteral("cartLineNameLabel"));
    alignToStart(name);
    // Left to itself, QLabel guesses the format and could render a product name as rich text; this
    // shows it as written.
    name->setTextFormat(Qt::PlainText);
    name->setFont(AppTheme::font(16, 500));
    texts->addWidget(name);
    // A line without a price shows as zero money instead of leaving the label empty.
    const Json* price = json::member(line, "price");
    // The price as received may be any text the backend sent.
    auto* priceLabel =
        new PlainLabel(price ? formatMoneyAsReceived(*price) : formatMoney(0), rowWidget);
    priceLabel->setObjectName(QStringLiteral("cartLinePriceLabel"));
    alignToStart(priceLabel);
    priceLabel->setFont(AppTheme::font(14));
    styling::setStyleSheet(priceLabel, [] {
        return QStringLiteral("color: %1;").arg(styling::theme().textSecondary.name());
    });
    texts->addWidget(priceLabel);
    row->addLayout(texts, 1);

    // The minus (-1) and the plus (+1) of the line.
    const auto step = [&](const char* icon, const char* objectName,
                          QString (AppLocalizations::*text)() const, int delta) {
        auto* button = iconButton(QLatin1String(icon), &ColourRoles::accent, 26,
                                  QLatin1String(objectName), rowWidget);
        ui::setActionText(button, text);
        // Both buttons of each line are collected, so setSubmitting() can reach them without
        // searching the rows.
        m_lineButtons.append(button);
        // The position and the step are copied, since the click comes long after this method has
        // returned. The minus of the third line emits lineChanged(2, -1).
        connect(button, &QToolButton::clicked, this,
                [this, i, delta] { Q_EMIT lineChanged(i, delta); });
        row->addWidget(button);
    };
    // Each call of step() appends to the row, so the order of the calls is the order on screen:
    // minus, quantity, plus.
    step("remove_circle_outline", "cartLineMinusButton", &AppLocalizations::decreaseQuantity, -1);
    auto* quantity = new QLabel(QString::number(GuestCart::quantityOf(line)), rowWidget);
    quantity->setObjectName(QStringLiteral("cartLineQuantityLabel"));
    quantity->setFont(AppTheme::font(16, 600));
    quantity->setAlignment(Qt::AlignCenter);
    // Short quantities all take the same width, so the buttons of different lines stay under each
    // other.
    quantity->setMinimumWidth(28);
    row->addWidget(quantity);
    step("add_circle_outline", "cartLinePlusButton", &AppLocalizations::increaseQuantity, +1);
    return rowWidget;
}

// Needs the order button to exist already. Passing false wakes the same buttons again, so the
// sheet can be used on after an order that failed.
void CartSheet::setSubmitting(bool submitting) {
    m_placeOrder->setBusy(submitting);
    for (QToolButton* button : std::as_const(m_lineButtons)) button->setEnabled(!submitting);
}

// Only the order button's text is renewed here, and not while it is busy. Unlike the constructor,
// this reads l10n without a null check, so pass a real one.
void CartSheet::retranslate(const AppLocalizations* l10n) {
    if (!m_placeOrder->isBusy()) m_placeOrder->setText(l10n->placeOrder());
}
