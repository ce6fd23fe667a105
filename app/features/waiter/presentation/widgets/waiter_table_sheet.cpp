/*
 * Lays out one table's sheet from the copies of the table and order it was given: a header, the
 * order's lines or an empty-state message, and one or two buttons. The constructor creates the
 * widgets once and decides from m_order which exist; retranslate then fills in the texts that
 * depend on the language, and changeEvent runs it again when the language changes. Nothing here
 * changes m_order afterwards, so the optional widgets and m_order stay in step. Each button copies
 * what its action needs, closes the surrounding BottomSheet and only then calls the action.
 */
#include "features/waiter/presentation/widgets/waiter_table_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/floor/domain/service_floor.h"
#include "features/waiter/domain/waiter_floor.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/bottom_sheet.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/styling.h"

WaiterTableSheet::WaiterTableSheet(Json table, std::optional<Json> order,
                                   WaiterTableSheetActions actions, QWidget* parent)
    : QWidget(parent),
      m_actions(std::move(actions)),
      m_table(std::move(table)),
      m_order(std::move(order)) {
    setObjectName(QStringLiteral("tableSheet"));
    // The style is given as a function that reads the theme's colours whenever it is called. The
    // rules select by object name, so the names set on the buttons, the scroll area, its list and
    // the quantity labels below must match them. The bill button's 13px padding plus its 1px
    // border equals the main button's 14px without a border, which keeps both the same height.
    styling::setStyleSheet(this, [=, this] {
        // The first arg call fills %1 to %3 together, and the second then fills the lowest marker
        // left, %4.
        return QStringLiteral(
                   "QPushButton#createOrderButton, QPushButton#addRemoveProductsButton {"
                   " background: %1; color: %4; border: none; border-radius: 12px; padding: 14px; "
                   "text-align: center;"
                   " font-size: 16px; font-weight: 600; }"
                   "QPushButton#viewBillButton { background: transparent; color: %1;"
                   " border: 1px solid %1; border-radius: 12px; padding: 13px; text-align: center; "
                   "font-size: 16px;"
                   " font-weight: 600; }"
                   "QScrollArea#sheetLines, QWidget#sheetLinesList { background: transparent; }"
                   "QLabel#lineQuantityLabel { background: %2; color: %3; border-radius: 6px; }")
            .arg(AppTheme::colours().accent.name(), AppTheme::colours().accentPale.name(),
                 AppTheme::colours().accentStrong.name())
            .arg(AppTheme::colours().onColour.name());
    });
    // Asked of m_order and not of the order parameter: an optional that has been moved from still
    // reports a value.
    const bool open = m_order.has_value();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* square = new QLabel(this);
    square->setObjectName(QStringLiteral("tableIconSquare"));
    square->setFixedSize(48, 48);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(icons::pixmap(QStringLiteral("table_restaurant"), 28,
                                    open ? &ColourRoles::success : &ColourRoles::mutedText,
                                    devicePixelRatioF()));
    // Alpha 26 of 255 is about 10%, a pale square in the same colour as the icon on it.
    styling::setStyleSheet(square, [=] {
        return QStringLiteral("background: rgba(%1, %2, %3, 26); border-radius: 12px;")
            .arg((open ? AppTheme::colours().success : AppTheme::colours().mutedText).red())
            .arg((open ? AppTheme::colours().success : AppTheme::colours().mutedText).green())
            .arg((open ? AppTheme::colours().success : AppTheme::colours().mutedText).blue());
    });
    header->addWidget(square);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new PlainLabel(floorTableTitle(&m_table), this);
    title->setObjectName(QStringLiteral("sheetTitleLabel"));
    title->setFont(AppTheme::font(20, 700));
    // Texts are placed by the layouts, which follow the page's direction.
    titles->addWidget(title, 0, Qt::AlignLeft);
    // Only created here; its text holds translated words and is set by retranslate.
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("sheetSubtitleLabel"));
    m_subtitle->setFont(AppTheme::font(14, open ? 500 : 400));
    styling::setStyleSheet(m_subtitle, [=] {
        return QStringLiteral("color: %1;")
            .arg((open ? AppTheme::colours().success : AppTheme::colours().mutedText).name());
    });
    titles->addWidget(m_subtitle, 0, Qt::AlignLeft);
    header->addLayout(titles, 1);
    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeSheetButton"));
    m_closeButton->setIcon(icons::icon(QStringLiteral("close"), &ColourRoles::text));
    m_closeButton->setIconSize(QSize(24, 24));
    m_closeButton->setAutoRaise(true);
    header->addWidget(m_closeButton, 0, Qt::AlignTop);
    column->addLayout(header);

    // One arm is a temporary, so the conditional yields a temporary as well; binding it to a const
    // reference keeps it alive to the end of the constructor.
    const Json& lines = open ? orderItems(*m_order) : Json::array();
    // The test is on the lines and not on open: an order without lines also gets the empty state,
    // while its subtitle and buttons remain those of an open order.
    if (lines.empty()) {
        column->addStretch(1);
        column->addWidget(
            icons::label(QStringLiteral("receipt_long"), 64, &ColourRoles::mutedText, this), 0,
            Qt::AlignHCenter);
        m_emptyTitle = new QLabel(this);
        m_emptyTitle->setObjectName(QStringLiteral("noOrdersYetLabel"));
        m_emptyTitle->setFont(AppTheme::font(16, 600));
        m_emptyTitle->setAlignment(Qt::AlignCenter);
        column->addWidget(m_emptyTitle);
        m_emptyHint = new QLabel(this);
        m_emptyHint->setObjectName(QStringLiteral("tapToCreateOrderLabel"));
        m_emptyHint->setFont(AppTheme::font(14));
        styling::setStyleSheet(m_emptyHint, [=] {
            return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSubtle.name());
        });
        m_emptyHint->setAlignment(Qt::AlignCenter);
        m_emptyHint->setWordWrap(true);
        column->addWidget(m_emptyHint);
        column->addStretch(1);
    } else {
        // The list scrolls only vertically. With a resizable widget the rows take the viewport's
        // width, so the amounts line up at its edge.
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("sheetLines"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        // Created without a parent; setWidget below hands it to the scroll area, which then owns
        // it.
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("sheetLinesList"));
        list->setAutoFillBackground(false);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        for (const Json& line : lines) {
            auto* row = new QWidget(list);
            row->setObjectName(QStringLiteral("sheetLine"));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 4, 0, 4);
            h->setSpacing(12);
            auto* quantity = new QLabel(QString::number(readQuantity(line)), row);
            quantity->setObjectName(QStringLiteral("lineQuantityLabel"));
            quantity->setFixedSize(32, 32);
            quantity->setAlignment(Qt::AlignCenter);
            quantity->setFont(AppTheme::font(14, 700));
            h->addWidget(quantity);
            const std::optional<QString> productName = waiter::lineProductName(line);
            auto* name = new PlainLabel(productName.value_or(QString()), row);
            name->setObjectName(QStringLiteral("lineNameLabel"));
            name->setFont(AppTheme::font(15));
            // A line without a product name shows the translated word for a product instead. The
            // label is remembered so that retranslate can set that word now and after each
            // language change; named lines keep their own text.
            if (!productName) m_unnamedLines.append(name);
            h->addWidget(name, 1, Qt::AlignLeft);
            auto* amount = new QLabel(formatMoney(waiter::lineAmount(line)), row);
            amount->setObjectName(QStringLiteral("lineAmountLabel"));
            amount->setFont(AppTheme::font(15, 600));
            h->addWidget(amount);
            rows->addWidget(row);
        }
        // Takes up the spare height when the rows are fewer than the viewport can show, so they
        // stay together at the top.
        rows->addStretch(1);
        // Set after the list has its layout and rows, as QScrollArea needs the layout in place
        // when it takes the widget.
        scroll->setWidget(list);
        // The only stretching item of the column in this branch, so the list takes the spare
        // height and the buttons stay at the bottom.
        column->addWidget(scroll, 1);
    }

    m_mainButton = new QPushButton(this);
    // The name follows the button's role, and with it the style rule; the click handler makes the
    // same choice from its copy of the order.
    m_mainButton->setObjectName(open ? QStringLiteral("addRemoveProductsButton")
                                     : QStringLiteral("createOrderButton"));
    m_mainButton->setIcon(icons::icon(QStringLiteral("add"), &ColourRoles::onColour));
    m_mainButton->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_mainButton);
    // The bill button exists exactly when there is an order, which its click handler and
    // retranslate both rely on.
    if (open) {
        m_billButton = new QPushButton(this);
        m_billButton->setObjectName(QStringLiteral("viewBillButton"));
        m_billButton->setIcon(icons::icon(QStringLiteral("receipt"), &ColourRoles::accent));
        m_billButton->setCursor(Qt::PointingHandCursor);
        column->addWidget(m_billButton);
    }

    connect(m_closeButton, &QToolButton::clicked, this, &WaiterTableSheet::closeSheet);
    // What a button needs is copied before the sheet goes.
    connect(m_mainButton, &QPushButton::clicked, this, [this] {
        // After closeSheet the handler touches only these locals, never a member, because closing
        // may end the sheet's life. Keep any further value an action needs among the copies.
        const WaiterTableSheetActions actions = m_actions;
        const Json table = m_table;
        const std::optional<Json> order = m_order;
        closeSheet();
        if (order) {
            if (actions.showProducts) actions.showProducts(*order);
        } else if (const auto id = json::integer(table, "id")) {
            if (actions.createOrder) actions.createOrder(*id);
        }
    });
    if (m_billButton)
        connect(m_billButton, &QPushButton::clicked, this, [this] {
            const WaiterTableSheetActions actions = m_actions;
            const Json table = m_table;
            // Dereferencing is sound because this button is made only for an open order.
            const Json order = *m_order;
            closeSheet();
            if (actions.showBill) actions.showBill(table, order);
        });
    retranslate();
}

void WaiterTableSheet::closeSheet() {
    // Looks up the enclosing sheet at each call; when the widget is not inside one, nothing is
    // closed and the button's action still runs.
    if (BottomSheet* sheet = BottomSheet::of(this)) sheet->close();
}

// The base class gets the event in every case, after the texts have been renewed.
void WaiterTableSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void WaiterTableSheet::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // Without tables the labels keep the texts they have, which at construction are empty.
    if (!l10n) return;
    if (m_order) {
        // Built from the number of lines, the word for a product and the total, so three lines
        // give "3", the word, the dot and the money. Quantities are not added up in the count.
        m_subtitle->setText(QString::number(orderItems(*m_order).size()) + QLatin1Char(' ') +
                            l10n->productText() + QStringLiteral(" • ") +
                            formatMoney(waiter::orderTotal(*m_order)));
        m_mainButton->setText(l10n->addRemoveProducts());
        m_billButton->setText(l10n->viewBill());
    } else {
        m_subtitle->setText(l10n->emptyTableLong());
        m_mainButton->setText(l10n->createOrder());
    }
    // These two exist only when the sheet was built without lines.
    if (m_emptyTitle) m_emptyTitle->setText(l10n->noOrdersYet());
    if (m_emptyHint) m_emptyHint->setText(l10n->tapToCreateOrder());
    for (QLabel* name : m_unnamedLines) name->setText(l10n->productText());
    ui::setActionText(m_closeButton, l10n->close());
}
