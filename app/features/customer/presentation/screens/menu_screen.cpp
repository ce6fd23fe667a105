#include "features/customer/presentation/screens/menu_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTimer>

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/models/order_model.h"
#include "core/repositories/repositories.h"
#include "core/theme/app_theme.h"
#include "features/customer/domain/guest_order.h"
#include "features/customer/domain/menu_response.h"
#include "features/customer/presentation/widgets/cached_network_image.h"
#include "features/customer/presentation/widgets/cart_sheet.h"
#include "features/customer/presentation/widgets/menu_header.h"
#include "features/customer/presentation/widgets/menu_look.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/bottom_sheet.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/snack_bar.h"
#include "ui/state_pages.h"
#include "ui/styling.h"
#include "ui/widgets.h"

using guestlook::alignToStart;
using guestlook::currentTheme;
using guestlook::iconButton;
using guestlook::primaryColor;
using guestlook::realignToStart;

namespace {

constexpr int kPictureSize = 60;

// Texts the guest menu shows in Turkish whatever the UI language.
const QString kRetry = FIXED_TURKISH("Tekrar Dene");
const QString kAddedToCart = FIXED_TURKISH(" sepete eklendi");

// The menu's own look, given once to the page so the many cards only match it.
QString menuStyleSheet(const ThemeData& theme) {
    const QColor primary = primaryColor();
    const ColourRoles& colours = theme.colours;
    return QStringLiteral(
               "QFrame#productCard { border: 1px solid %6; }"
               "QLabel#categoryNameLabel { font-size: 20px; font-weight: 700; color: %4; }"
               "QLabel#productNameLabel { font-size: 16px; font-weight: 600; color: %4; }"
               "QLabel#productDescriptionLabel { font-size: 13px; color: %5; }"
               "QLabel#productPriceLabel { font-size: 16px; font-weight: 700; color: %1; }"
               "QFrame[unavailable=\"true\"] QLabel#productNameLabel,"
               "QFrame[unavailable=\"true\"] QLabel#productDescriptionLabel,"
               "QFrame[unavailable=\"true\"] QLabel#productPriceLabel { color: %2; }"
               "QToolButton#addToCartButton { border: none; border-radius: 22px; background: "
               "transparent; }"
               "QToolButton#addToCartButton:hover { background: %3; }"
               "QLabel#callWaiterStrip { background: %7; color: %8; border: 1px solid %9;"
               " border-radius: 8px; padding: 12px 14px; font-size: 14px; }")
        .arg(primary.name(), colours.mutedText.name(),
             QColor(primary.red(), primary.green(), primary.blue(), 28).name(QColor::HexArgb),
             theme.textPrimary.name(), theme.textSecondary.name(),
             (theme.dark ? colours.outlineNight : colours.outlineBorder).name(),
             colours.warningCallTint.name(), colours.warningCallText.name(),
             colours.warningCallBorder.name());
}

}  // namespace

MenuScreen::MenuScreen(QString code, QWidget* parent)
    : QWidget(parent), qrCode(std::move(code)), _repository(getIt.get<MenuRepository>()) {
    setObjectName(QStringLiteral("menuScreen"));
    setAttribute(Qt::WA_StyledBackground);
    m_cartButton = new CartButton(this);
    connect(m_cartButton, &QPushButton::clicked, this, &MenuScreen::_showCart);
    m_cartButton->hide();
    _rebuild();
    _loadMenu();
}

MenuScreen::~MenuScreen() {
    if (_cartSheet && !_cartSheet->isClosed()) _cartSheet->close();
}

BottomSheet* MenuScreen::cartSheet() const {
    return _cartSheet && !_cartSheet->isClosed() ? _cartSheet.data() : nullptr;
}

namespace {

// "." and ".." cannot stand for a table: they are not sent, and the guest is told so.
QString loadFailureText(const AppLocalizations& l10n, const QString& code) {
    return ApiConstants::isPathSegment(code) ? l10n.menuLoadError() : l10n.notAMenuCode();
}

}  // namespace

QCoro::Task<void> MenuScreen::_loadMenu() {
    _isLoading = true;
    _error.reset();
    _loadFailed = false;
    _rebuild();

    QPointer<MenuScreen> self(this);
    std::shared_ptr<MenuRepository> repository = _repository;
    const QString code = qrCode;
    std::optional<MenuResponse> menu;
    try {
        if (ApiConstants::isPathSegment(code)) {
            const Json body = co_await repository->getMenu(code);
            menu = MenuResponse::fromJson(body);
        } else {
            // Nothing is asked; the page turns as it does when an answer comes.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
    } catch (...) {
        // Every failure, a code the backend does not know included, shows the same page.
    }
    if (!self) co_return;

    _isLoading = false;
    if (menu) {
        _restaurantName = menu->restaurantName;
        _tableName = menu->tableName;
        _allowOrders = menu->allowCustomerOrders;
        _categories = std::move(menu->categories);
    } else {
        _loadFailed = true;
        if (const AppLocalizations* l10n = AppLocalizations::of(this))
            _error = loadFailureText(*l10n, code);
    }
    _rebuild();
}

void MenuScreen::_rebuild() {
    // The old list's builder goes first: it must not run on a page that is going.
    m_lazyColumn.reset();
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_header = nullptr;
    m_scroll = nullptr;
    m_strip = nullptr;
    m_errorText = nullptr;
    if (_isLoading || _error)
        m_body = _buildStatePages();
    else
        m_body = _buildMenuPage();
    m_body->show();
    _updateCartButton();
    _place();
}

QWidget* MenuScreen::_buildStatePages() {
    auto* body = new QStackedWidget(this);
    const LoadStatePages states = LoadStatePages::addTo(body);
    states.loadingPage->findChild<ProgressCircle*>()->setObjectName(
        QStringLiteral("menuLoadingIndicator"));
    // A guest's failure leads with a large icon and reads larger than a staff screen's.
    auto* column = static_cast<QVBoxLayout*>(states.errorPage->layout());
    column->setContentsMargins(24, 24, 24, 24);
    column->insertWidget(
        1,
        icons::label(QStringLiteral("error_outline"), 64, &ColourRoles::danger, states.errorPage),
        0, Qt::AlignHCenter);
    column->insertSpacing(2, 16);
    m_errorText = states.errorText;
    m_errorText->setObjectName(QStringLiteral("menuErrorLabel"));
    m_errorText->setFont(AppTheme::font(16));
    states.retryButton->setText(kRetry);
    states.retryButton->setCursor(Qt::PointingHandCursor);
    connect(states.retryButton, &QPushButton::clicked, this, [this] { _loadMenu(); });
    if (_isLoading)
        states.showLoading();
    else
        states.showError(*_error);
    return body;
}

QWidget* MenuScreen::_buildMenuPage() {
    // Everything is made in place, inside the screen, so each widget takes its style once; a
    // menu has hundreds of cards.
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("menuPage"));

    m_scroll = new QScrollArea(page);
    m_scroll->setObjectName(QStringLiteral("menuScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QWidget* content = makePage();
    styling::setStyleSheet(content, [] { return menuStyleSheet(styling::theme()); });
    m_scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    // Cards and headings keep 16 pixels to the page's sides.
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(8);
    // Room for the header, which lies over the top of the list.
    column->addSpacing(MenuHeader::expanded - 8);

    if (!_allowOrders) {
        column->addSpacing(8);
        m_strip = new QLabel(content);
        m_strip->setObjectName(QStringLiteral("callWaiterStrip"));
        alignToStart(m_strip);
        m_strip->setWordWrap(true);
        if (const AppLocalizations* l10n = AppLocalizations::of(this))
            m_strip->setText(l10n->callWaiterForOrder());
        column->addWidget(m_strip);
    }

    // Headings and cards in menu order, built as they come into view: a long menu opens as
    // fast as a short one. The entries point into the loaded menu by place; the builder goes
    // (in _rebuild) before the menu is replaced.
    struct Entry {
        size_t category;
        const Json* product;  // null for the category's heading
    };
    auto entries = std::make_shared<std::vector<Entry>>();
    for (size_t c = 0; c < _categories.size(); ++c) {
        entries->push_back({c, nullptr});
        for (const Json& product : menu::categoryProducts(_categories[c]))
            if (product.is_object()) entries->push_back({c, &product});
    }
    const int firstEntry = column->count();
    // Room at the end so the cart button never hides the last card.
    column->addSpacing(100);
    column->addStretch(1);
    m_lazyColumn = std::make_unique<LazyColumn>(
        m_scroll, column, firstEntry, int(entries->size()),
        [this, entries, content](int index) -> QWidget* {
            const Entry& entry = (*entries)[size_t(index)];
            return entry.product ? _buildProductCard(*entry.product, content)
                                 : _buildCategoryHeading(_categories[entry.category], content);
        });

    auto* header =
        new MenuHeader(_restaurantName.value_or(QString()), _tableName.value_or(QString()), page);
    m_header = header;
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, header,
            [header](int value) { header->setExtent(MenuHeader::expanded - value); });
    // The scroll bar comes and goes with the length of the menu; the header leaves it free.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _place(); });

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_scroll);
    header->raise();
    return page;
}

QWidget* MenuScreen::_buildCategoryHeading(const Json& category, QWidget* parent) {
    auto* heading = new QWidget(parent);
    heading->setObjectName(QStringLiteral("categoryHeading"));
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 16, 0, 0);
    headingRow->setSpacing(10);
    auto* icon = new QLabel(menu::categoryIcon(category), heading);
    icon->setObjectName(QStringLiteral("categoryIconLabel"));
    icon->setTextFormat(Qt::PlainText);
    icon->setFont(AppTheme::font(26));
    headingRow->addWidget(icon);
    auto* name = new QLabel(menu::categoryName(category), heading);
    name->setObjectName(QStringLiteral("categoryNameLabel"));
    alignToStart(name);
    name->setTextFormat(Qt::PlainText);
    headingRow->addWidget(name, 1);
    return heading;
}

QWidget* MenuScreen::_buildProductCard(const Json& product, QWidget* parent) {
    const bool available = menu::productIsAvailable(product);
    // A plain outlined card: a shadow effect per card would make a long menu slow to draw.
    auto* card = new Card(parent, 0);
    card->setObjectName(QStringLiteral("productCard"));
    ui::setRowName(card, menu::productName(product));
    card->setProperty("unavailable", !available);
    if (const auto id = json::integer(product, "id")) card->setProperty("productId", *id);

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 8, 12);
    row->setSpacing(12);
    if (const auto image = menu::productImage(product)) {
        row->addWidget(
            new CachedNetworkImage(QUrl(*image), QSize(kPictureSize, kPictureSize), 8, card), 0,
            Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new QLabel(menu::productName(product), card);
    name->setObjectName(QStringLiteral("productNameLabel"));
    alignToStart(name);
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    texts->addWidget(name);
    if (const auto description = menu::productDescription(product)) {
        auto* subtitle = new QLabel(*description, card);
        subtitle->setObjectName(QStringLiteral("productDescriptionLabel"));
        alignToStart(subtitle);
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);

    auto* price = new QLabel(formatMoney(menu::productPrice(product)), card);
    price->setObjectName(QStringLiteral("productPriceLabel"));
    row->addWidget(price, 0, Qt::AlignVCenter);
    if (_allowOrders && available) {
        auto* add = iconButton(QStringLiteral("add_circle"), &ColourRoles::accent, 28,
                               QStringLiteral("addToCartButton"), card);
        ui::setActionText(add, &AppLocalizations::add);
        add->setEnabled(!_isSubmitting);
        m_cartControls.append(add);
        connect(add, &QToolButton::clicked, this, [this, product] { _addToCart(product); });
        row->addWidget(add, 0, Qt::AlignVCenter);
    } else {
        row->addSpacing(8);
    }
    return card;
}

void MenuScreen::_addToCart(const Json& product) {
    // While an order is on its way the cart stays as it was sent: a product added meanwhile
    // would be cleared with it once the order is in, without the backend ever seeing it.
    if (!_allowOrders || _isSubmitting) return;
    _cart.add(product);
    _updateCartButton();
    SnackBar bar;
    bar.text = menu::productName(product) + kAddedToCart;
    bar.durationMs = 1000;
    showSnackBar(this, bar);
    _followSnackBar();
}

void MenuScreen::_followSnackBar() {
    // The cart button rises above a snack bar while it shows, as a floating button does.
    ScaffoldMessenger* messenger = ScaffoldMessenger::of(this);
    QFrame* bar = messenger ? messenger->currentBar() : nullptr;
    if (bar && bar != m_snackBar) {
        bar->installEventFilter(this);
        connect(bar, &QObject::destroyed, this, [this] { _place(); });
    }
    m_snackBar = bar;
    _place();
}

bool MenuScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_snackBar) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DeferredDelete:
            // The messenger lets its bar go: stop watching it before it is torn down, so that
            // no event of a half-destroyed bar reaches this screen.
            watched->removeEventFilter(this);
            m_snackBar = nullptr;
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            _place();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void MenuScreen::_updateCartButton() {
    const bool visible = !_isLoading && !_error && _allowOrders && !_cart.isEmpty();
    if (visible) m_cartButton->setFigures(_cart.itemCount(), _cart.total());
    m_cartButton->setVisible(visible);
    _place();
}

void MenuScreen::_showCart() {
    if (_cart.isEmpty()) return;
    BottomSheetOptions options;
    options.draggable = true;
    options.snapSizes = {0.4, 0.6, 0.9};
    options.initialSize = 0.6;
    _cartSheet = BottomSheet::show(this, _buildCartSheet(), options);
}

QWidget* MenuScreen::_buildCartSheet() {
    auto* sheet =
        new CartSheet(_cart, _isSubmitting, AppLocalizations::of(this), currentTheme(this));
    connect(sheet, &CartSheet::lineChanged, this, &MenuScreen::_changeLine);
    connect(sheet, &CartSheet::placeOrderRequested, this, [this] { _submitOrder(); });
    m_cartLines = sheet;
    return sheet;
}

void MenuScreen::_changeLine(int line, int delta) {
    if (_isSubmitting) return;
    if (delta > 0)
        _cart.increment(line);
    else
        _cart.decrement(line);
    // The sheet shows the cart as it was when it opened, so every change opens it anew.
    if (_cartSheet && !_cartSheet->isClosed()) _cartSheet->close();
    _updateCartButton();
    if (delta > 0 || !_cart.isEmpty()) _showCart();
}

void MenuScreen::_setSubmitting(bool submitting) {
    _isSubmitting = submitting;
    if (m_cartLines) m_cartLines->setSubmitting(submitting);
    // Every control that changes the cart rests with the order button.
    m_cartControls.removeIf([](const QPointer<QToolButton>& control) { return !control; });
    for (QToolButton* control : std::as_const(m_cartControls)) control->setEnabled(!submitting);
}

QCoro::Task<void> MenuScreen::_submitOrder() {
    if (_cart.isEmpty() || _isSubmitting) co_return;
    const Json items = _cart.orderItems();
    _setSubmitting(true);

    QPointer<MenuScreen> self(this);
    QCoro::Task<GuestOrderOutcome> sending = sendGuestOrder(_repository, qrCode, items);
    const GuestOrderOutcome outcome = co_await std::move(sending);
    if (!self) co_return;

    _setSubmitting(false);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    outcome.match(
        [&] {
            _cart.clear();
            if (_cartSheet && !_cartSheet->isClosed()) _cartSheet->close();
            _updateCartButton();
            showSuccessSnackBar(this, l10n ? l10n->orderSentSuccess() : QString());
        },
        [&](const QString&) {
            // The cart and the sheet stay as they are, so the guest can send it again.
            showErrorSnackBar(this, l10n ? l10n->orderSendError() : QString());
        },
        [&](const QString&) {
            // The order may be in the kitchen already: the cart stays, but the guest is asked to
            // check with the staff rather than invited to send a second one.
            constexpr int readingTimeMs = 8000;
            showErrorSnackBar(this, l10n ? l10n->orderSendUncertain() : QString(), readingTimeMs);
        });
    _followSnackBar();
}

void MenuScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    if (event->type() == QEvent::LayoutDirectionChange) {
        realignToStart(this);
        _place();
    }
    QWidget::changeEvent(event);
}

void MenuScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    if (_loadFailed) {
        _error = loadFailureText(*l10n, qrCode);
        if (m_errorText) m_errorText->setText(*_error);
    }
    if (m_strip) m_strip->setText(l10n->callWaiterForOrder());
    if (m_cartLines) m_cartLines->retranslate(l10n);
}

void MenuScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void MenuScreen::_place() {
    if (m_body) m_body->setGeometry(rect());
    if (m_header && m_scroll) {
        // The header spans the list but leaves its scroll bar free.
        const int bar =
            m_scroll->verticalScrollBar()->isVisible() ? m_scroll->verticalScrollBar()->width() : 0;
        const int x = layoutDirection() == Qt::RightToLeft ? bar : 0;
        m_header->setGeometry(x, 0, width() - bar, m_header->extent());
    }
    if (m_cartButton->isVisible()) {
        int bottom = height() - 24;
        if (m_snackBar && m_snackBar->isVisible() && window()) {
            const int barTop = mapFrom(window(), m_snackBar->mapTo(window(), QPoint(0, 0))).y();
            bottom = qMin(bottom, barTop - 12);
        }
        const QSize size = m_cartButton->size();
        m_cartButton->move((width() - size.width()) / 2, bottom - size.height());
        m_cartButton->raise();
    }
}
