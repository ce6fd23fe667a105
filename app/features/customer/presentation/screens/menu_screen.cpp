#include "features/customer/presentation/screens/menu_screen.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/models/order_model.h"
#include "core/repositories/repositories.h"
#include "core/theme/app_theme.h"
#include "features/customer/domain/guest_order.h"
#include "features/customer/domain/menu_response.h"
#include "features/customer/presentation/widgets/cached_network_image.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "ui/state_pages.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

constexpr int kHeaderExpanded = 180;
constexpr int kHeaderCollapsed = 56;
constexpr int kTitleBand = 48;  // the strip at the bottom of the header that holds the title
constexpr int kPictureSize = 60;

// Texts the guest menu shows in Turkish whatever the UI language.
const QString kRetry = QStringLiteral("Tekrar Dene");
const QString kCartTitle = QStringLiteral("Sepetim");
const QString kAddedToCart = QStringLiteral(" sepete eklendi");

QColor primaryColor() {
    return AppTheme::colours().accent;
}

// Icons are drawn from the icon font; a menu draws the same few many times.
QIcon cachedIcon(const QString& name, const QColor& color, int size) {
    static QHash<QString, QIcon> cache;
    const QString key =
        name + QLatin1Char('/') + color.name() + QLatin1Char('/') + QString::number(size);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, icons::icon(name, color, size));
    return *it;
}

// A label's text sits at the side where the screen's lines start, and moves with the
// language's direction.
void alignToStart(QLabel* label) {
    label->setProperty("alignStart", true);
    ui::alignToLeadingEdge(label);
}

void realignToStart(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->property("alignStart").toBool()) ui::alignToLeadingEdge(label);
    }
}

QToolButton* iconButton(const QString& icon, const QColor& color, int size,
                        const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(cachedIcon(icon, color, size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size + 16, size + 16);
    return button;
}

// The header above the menu: 180 pixels when the page is at its top, shrinking as the guest
// scrolls until only the 56-pixel bar with the restaurant's name is left, which stays.
class MenuHeader : public QWidget {
public:
    MenuHeader(const QString& restaurantName, const QString& tableName, QWidget* parent)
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
        column->addWidget(icons::label(QStringLiteral("restaurant"), 56, Qt::white, m_background),
                          0, Qt::AlignHCenter);
        auto* badge = new QLabel(tableName, m_background);
        badge->setObjectName(QStringLiteral("tableNameLabel"));
        badge->setTextFormat(Qt::PlainText);
        badge->setFont(AppTheme::font(14, 600));
        badge->setAlignment(Qt::AlignCenter);
        styling::setStyleSheet(badge, [=] {
            return QStringLiteral(
                "QLabel#tableNameLabel { color: white; background: rgba(255, 255, 255, 56);"
                " border-radius: 13px; padding: 4px 14px; }");
        });
        badge->setMinimumHeight(26);
        column->addWidget(badge, 0, Qt::AlignHCenter);
        m_opacity = new QGraphicsOpacityEffect(m_background);
        m_background->setGraphicsEffect(m_opacity);
        setExtent(kHeaderExpanded);
    }

    // The header's height follows the scroll position.
    void setExtent(int height) {
        m_extent = qBound(kHeaderCollapsed, height, kHeaderExpanded);
        const double t = double(m_extent - kHeaderCollapsed) / (kHeaderExpanded - kHeaderCollapsed);
        resize(width(), m_extent);
        QFont font = AppTheme::font(int(18 + 4 * t), 700);
        m_title->setFont(font);
        layOut();
        m_opacity->setOpacity(t);
        m_background->setVisible(t > 0.02);
    }
    int extent() const { return m_extent; }

protected:
    void resizeEvent(QResizeEvent*) override { layOut(); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, primaryColor());
        gradient.setColorAt(1, AppTheme::lightTheme().secondary);
        painter.fillRect(rect(), gradient);
    }

private:
    void layOut() {
        const int titleHeight = m_title->sizeHint().height();
        const int titleTop = m_extent - kTitleBand + (kTitleBand - titleHeight) / 2;
        const int side = 16;
        m_title->setGeometry(side, titleTop, qMax(0, width() - 2 * side), titleHeight);
        m_title->setAlignment(
            (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter);
        // The picture and the badge sit centred above the title band and leave with it.
        const QSize wanted = m_background->sizeHint();
        const int room = m_extent - kTitleBand;
        m_background->setGeometry((width() - wanted.width()) / 2, (room - wanted.height()) / 2 + 4,
                                  wanted.width(), wanted.height());
    }

    QLabel* m_title;
    QWidget* m_background;
    QGraphicsOpacityEffect* m_opacity;
    int m_extent = kHeaderExpanded;
};

// The cart button: a cart with the item count on a badge, and the total.
class CartButton : public QPushButton {
public:
    explicit CartButton(QWidget* parent) : QPushButton(parent) {
        setObjectName(QStringLiteral("cartButton"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(56);
        styling::setStyleSheet(this, [=, this] {
            return QStringLiteral(
                       "QPushButton#cartButton { background: %1; border: none; border-radius: "
                       "28px; }"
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
        iconBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* icon = icons::label(QStringLiteral("shopping_cart"), 24, Qt::white, iconBox);
        icon->move(0, 4);
        badge = new QLabel(iconBox);
        badge->setObjectName(QStringLiteral("cartBadgeLabel"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFont(AppTheme::font(11, 700));
        styling::setStyleSheet(badge, [=] {
            return QStringLiteral(
                       "QLabel#cartBadgeLabel { background: %1; color: %2; "
                       "border-radius: 9px; padding: 0 4px; }")
                .arg(AppTheme::colours().dangerStrong.name())
                .arg(AppTheme::colours().onColour.name());
        });
        badge->setMinimumSize(18, 18);
        row->addWidget(iconBox);
        total = new QLabel(this);
        total->setObjectName(QStringLiteral("cartTotalLabel"));
        total->setFont(AppTheme::font(17, 700));
        total->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        total->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(total);
    }

    void setFigures(qint64 count, double amount) {
        badge->setText(QString::number(count));
        badge->adjustSize();
        badge->resize(qMax(18, badge->width()), 18);
        badge->move(badge->parentWidget()->width() - badge->width(), 0);
        total->setText(formatMoneyTwoDecimals(amount));
        layout()->activate();
        resize(layout()->sizeHint().width(), 56);
    }

    QLabel* badge;
    QLabel* total;
};

// The look of the current theme, told by the page colour the root view gave the palette.
const ThemeData& currentTheme(const QWidget* widget) {
    return widget->palette().color(QPalette::Window).lightness() < 128 ? AppTheme::darkTheme()
                                                                       : AppTheme::lightTheme();
}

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
        const Json body = co_await repository->getMenu(code);
        menu = MenuResponse::fromJson(body);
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
            _error = l10n->menuLoadError();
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
    content->setStyleSheet(menuStyleSheet(currentTheme(this)));
    m_scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    // Cards and headings keep 16 pixels to the page's sides.
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(8);
    // Room for the header, which lies over the top of the list.
    column->addSpacing(kHeaderExpanded - 8);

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
            [header](int value) { header->setExtent(kHeaderExpanded - value); });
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
        auto* add = iconButton(QStringLiteral("add_circle"), primaryColor(), 28,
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
    auto* button = static_cast<CartButton*>(m_cartButton);
    const bool visible = !_isLoading && !_error && _allowOrders && !_cart.isEmpty();
    if (visible) button->setFigures(_cart.itemCount(), _cart.total());
    button->setVisible(visible);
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
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("cartSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);

    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(20, 4, 20, 12);
    auto* title = new QLabel(kCartTitle, sheet);
    title->setObjectName(QStringLiteral("cartTitleLabel"));
    alignToStart(title);
    title->setFont(AppTheme::font(20, 700));
    headingRow->addWidget(title, 1);
    auto* total = new QLabel(formatMoneyTwoDecimals(_cart.total()), sheet);
    total->setObjectName(QStringLiteral("cartSheetTotalLabel"));
    total->setFont(AppTheme::font(20, 700));
    styling::setStyleSheet(total,
                           [=] { return QStringLiteral("color: %1;").arg(primaryColor().name()); });
    headingRow->addWidget(total);
    column->addLayout(headingRow);

    auto* divider = new QFrame(sheet);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: palette(midlight); border: none;"));
    column->addWidget(divider);

    auto* scroll = new QScrollArea(sheet);
    scroll->setObjectName(QStringLiteral("cartLinesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines lie on the sheet's own surface.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea#cartLinesScroll, QWidget#cartLines { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* linesBox = new QWidget;
    linesBox->setObjectName(QStringLiteral("cartLines"));
    auto* lines = new QVBoxLayout(linesBox);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(0);
    const QList<Json>& cartLines = _cart.lines();
    for (int i = 0; i < cartLines.size(); ++i) {
        const Json& line = cartLines[i];
        auto* rowWidget = new QWidget(linesBox);
        rowWidget->setObjectName(QStringLiteral("cartLine"));
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(20, 8, 16, 8);
        row->setSpacing(4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(menu::productName(line), rowWidget);
        name->setObjectName(QStringLiteral("cartLineNameLabel"));
        alignToStart(name);
        name->setTextFormat(Qt::PlainText);
        name->setFont(AppTheme::font(16, 500));
        texts->addWidget(name);
        const Json* price = json::member(line, "price");
        // The price as received may be any text the backend sent.
        auto* priceLabel =
            new PlainLabel(price ? formatMoneyAsReceived(*price) : formatMoney(0), rowWidget);
        priceLabel->setObjectName(QStringLiteral("cartLinePriceLabel"));
        alignToStart(priceLabel);
        priceLabel->setFont(AppTheme::font(14));
        styling::setStyleSheet(priceLabel, [=, this] {
            return QStringLiteral("color: %1;").arg(currentTheme(this).textSecondary.name());
        });
        texts->addWidget(priceLabel);
        row->addLayout(texts, 1);

        auto* minus = iconButton(QStringLiteral("remove_circle_outline"), primaryColor(), 26,
                                 QStringLiteral("cartLineMinusButton"), rowWidget);
        ui::setActionText(minus, &AppLocalizations::decreaseQuantity);
        minus->setEnabled(!_isSubmitting);
        m_cartControls.append(minus);
        connect(minus, &QToolButton::clicked, this, [this, i] { _changeLine(i, -1); });
        row->addWidget(minus);
        auto* quantity = new QLabel(QString::number(GuestCart::quantityOf(line)), rowWidget);
        quantity->setObjectName(QStringLiteral("cartLineQuantityLabel"));
        quantity->setFont(AppTheme::font(16, 600));
        quantity->setAlignment(Qt::AlignCenter);
        quantity->setMinimumWidth(28);
        row->addWidget(quantity);
        auto* plus = iconButton(QStringLiteral("add_circle_outline"), primaryColor(), 26,
                                QStringLiteral("cartLinePlusButton"), rowWidget);
        ui::setActionText(plus, &AppLocalizations::increaseQuantity);
        plus->setEnabled(!_isSubmitting);
        m_cartControls.append(plus);
        connect(plus, &QToolButton::clicked, this, [this, i] { _changeLine(i, +1); });
        row->addWidget(plus);
        lines->addWidget(rowWidget);
    }
    lines->addStretch(1);
    scroll->setWidget(linesBox);
    column->addWidget(scroll, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(20, 12, 20, 0);
    auto* placeOrder = new BusyButton(l10n ? l10n->placeOrder() : QString(), sheet);
    placeOrder->setObjectName(QStringLiteral("placeOrderButton"));
    placeOrder->setMinimumHeight(52);
    placeOrder->setBusy(_isSubmitting);
    connect(placeOrder, &QPushButton::clicked, this, [this] { _submitOrder(); });
    buttonRow->addWidget(placeOrder);
    column->addLayout(buttonRow);
    m_placeOrderButton = placeOrder;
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
    if (m_placeOrderButton) m_placeOrderButton->setBusy(submitting);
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
    switch (outcome.kind) {
        case GuestOrderOutcome::Kind::Sent:
            _cart.clear();
            if (_cartSheet && !_cartSheet->isClosed()) _cartSheet->close();
            _updateCartButton();
            showSuccessSnackBar(this, l10n ? l10n->orderSentSuccess() : QString());
            break;
        case GuestOrderOutcome::Kind::Refused:
            // The cart and the sheet stay as they are, so the guest can send it again.
            showErrorSnackBar(this, l10n ? l10n->orderSendError() : QString());
            break;
        case GuestOrderOutcome::Kind::Uncertain: {
            // The order may be in the kitchen already: the cart stays, but the guest is asked to
            // check with the staff rather than invited to send a second one.
            constexpr int readingTimeMs = 8000;
            showErrorSnackBar(this, l10n ? l10n->orderSendUncertain() : QString(), readingTimeMs);
            break;
        }
    }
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
        _error = l10n->menuLoadError();
        if (m_errorText) m_errorText->setText(*_error);
    }
    if (m_strip) m_strip->setText(l10n->callWaiterForOrder());
    if (m_placeOrderButton && !m_placeOrderButton->isBusy())
        m_placeOrderButton->setText(l10n->placeOrder());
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
        m_header->setGeometry(x, 0, width() - bar, static_cast<MenuHeader*>(m_header)->extent());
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
