/*
 * Shows one order in a bottom sheet, where its lines can be changed, its status moved on and its
 * bill closed. The body is built anew by _rebuild from the order, its lines and the busy and
 * picker flags. A tap starts a coroutine that sends a change: line changes then fetch the order
 * again, while a status change or a closed bill dismisses the sheet and runs the update callback.
 * After a wait the coroutines check that the modal still exists and is shown before they touch it.
 */
#include "core/widgets/order_detail_modal.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/json/answer_list.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"
#include "core/services/debug_log.h"
#include "core/services/fiscal_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/admin_widgets.h"
#include "l10n/app_localizations.h"
#include "shared/models/order_answer.h"
#include "shared/models/order_model.h"
#include "ui/bottom_sheet.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "ui/widgets.h"

namespace {

using namespace adminwidgets;

// Colours used by this sheet alone: teal for the bill and a printed receipt, blue-grey for
// serving, green for the cash option and red for a receipt that failed.
const QColor kTeal = QColor::fromRgba(0xFF009688);
const QColor kBlueGrey = QColor::fromRgba(0xFF607D8B);
const QColor kCashGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kReceiptFailureRed = QColor::fromRgba(0xFFD32F2F);

// The sheet is as wide as a Material 3 bottom sheet may be; wider windows show the scrim
// beside it.
constexpr int kMaxSheetWidth = 640;

// The total is added up from the lines given, not read from the order, so it follows _items after
// a refresh. No lines give 0. The footer and the picker's summary both use it and therefore agree.
double linesTotal(const Json& lines) {
    double total = 0;
    for (const Json& line : lines) total += lineTotal(line);
    return total;
}

// A frame that reports a tap.
class TapFrame : public QFrame {
public:
    using QFrame::QFrame;
    // May be left empty, in which case a tap does nothing. It is called as the last step of the
    // release, after the frame has finished with its own state.
    std::function<void()> onTap;

protected:
    // Accepting the press makes Qt send the matching release here too, even when the pointer has
    // left the frame by then. A press of another button clears the flag.
    void mousePressEvent(QMouseEvent* event) override {
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A tap needs a left press that began on the frame and a release inside it, so pressing,
        // sliding off and letting go cancels it.
        const bool tapped = m_pressed && rect().contains(event->position().toPoint());
        m_pressed = false;
        event->accept();
        if (tapped && onTap) onTap();
    }

private:
    bool m_pressed = false;
};

// The picker's page: two columns whose cards are 0.9 as wide as they are high, whatever
// the sheet's width.
class ProductGrid : public QWidget {
public:
    // _buildPicker gives this same spacing to the grid's layout. The two must agree, or the cell
    // width worked out in resizeEvent would differ from the real one.
    static constexpr int spacing = 12;
    static constexpr double aspect = 0.9;

    explicit ProductGrid(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("pickerGrid"));
        setStyleSheet(QStringLiteral("QWidget#pickerGrid { background: transparent; }"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The grid's layout has no side margins, so two cells and one gap fill the width: 412
        // pixels give cells of 200 and a height of 222. For a width under the gap the result would
        // be negative, so it is held at 1.
        const int cellWidth = qMax(1, (contentsRect().width() - spacing) / 2);
        const int cellHeight = int(cellWidth / aspect);
        // Cards are found by object name among the direct children, which is where the grid layout
        // puts them. A card named otherwise would keep its own height.
        for (QFrame* card :
             findChildren<QFrame*>(QStringLiteral("productCard"), Qt::FindDirectChildrenOnly)) {
            // Cards that have the height already are left alone, so a resize caused by the new
            // heights settles instead of starting more layout work.
            if (card->height() != cellHeight || card->minimumHeight() != cellHeight)
                card->setFixedHeight(cellHeight);
        }
    }
};

// The sheet's own rounded surface; presses on it stay on it.
class Surface : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // An ignored press would travel up to the modal, whose mousePressEvent closes the sheet.
    // Accepting it here keeps a press between the controls from dismissing the order.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// The grey handle on top of the sheet: dragged well down, it dismisses the sheet.
class DragHandle : public QWidget {
public:
    // The bar is only drawn; the whole 24 pixel strip around it takes the press, which makes it
    // easier to catch.
    explicit DragHandle(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("dragHandle"));
        setFixedHeight(24);
        setCursor(Qt::SizeVerCursor);
        auto* bar = new QFrame(this);
        bar->setFixedSize(40, 4);
        bar->setStyleSheet(QStringLiteral("background: #CBD5E1; border-radius: 2px;"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 10, 0, 10);
        row->addWidget(bar, 0, Qt::AlignCenter);
    }
    // Called when a drag ends far enough down. The handle itself closes nothing, and does nothing
    // when this is empty.
    std::function<void()> onDismiss;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The position is kept in screen coordinates, so the distance does not depend on where the
        // handle itself lies at the release.
        m_startY = event->globalPosition().y();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only the distance between press and release counts, and it must exceed 80 pixels: from
        // 300 to 381 dismisses, from 300 to 380 does not. An upward drag gives a negative
        // distance.
        const bool draggedDown = m_startY >= 0 && event->globalPosition().y() - m_startY > 80;
        m_startY = -1;
        event->accept();
        if (draggedDown && onDismiss) onDismiss();
    }

private:
    // -1 stands for no press under way; the release puts it back.
    double m_startY = -1;
};

// Unlike chip, which darkens its text, this writes the text in the colour itself over a tint of 15
// percent.
QLabel* pill(const QString& text, const QColor& color, QWidget* parent, const QString& objectName) {
    auto* label = textLabel(text, parent, 12, 600, objectName);
    // Qt leaves a corner square when its radius exceeds half the height: keep it below.
    label->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 3px 10px;")
            .arg(rgba(color, 0.15), color.name()));
    return label;
}

// A caller that lays out its own icon and text in the button passes an empty text, as the button
// for adding products does; otherwise Qt would draw the text a second time beneath them.
QPushButton* filledButton(const QString& text, const QColor& color, const QString& objectName,
                          QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setFont(AppTheme::font(14, 600));
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
            " padding: 10px 12px; }"
            "QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }")
            .arg(color.name()));
    return button;
}

// The background is given as style-sheet text rather than a QColor, so that a caller can pass
// either a colour name or an rgba tint. A radius of 16 on a side of 32 makes the circle.
QPushButton* roundButton(const QString& icon, const QColor& iconColor, const QString& background,
                         const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(32, 32);
    button->setIcon(icons::icon(icon, iconColor, 18));
    button->setIconSize(QSize(18, 18));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; }"
                       "QPushButton:disabled { background: #E5E7EB; }")
            .arg(background));
    return button;
}

}  // namespace

// ---- construction and showing

OrderDetailModal::OrderDetailModal(Json order, std::function<void()> onUpdated, QWidget* parent)
    : QWidget(parent), m_order(std::move(order)), m_onUpdated(std::move(onUpdated)) {
    setObjectName(QStringLiteral("orderDetailModal"));
    // Held as a shared pointer, which the coroutines copy, so the client outlives the modal for as
    // long as a request needs it.
    _apiClient = getIt.get<ApiClient>();
    // From here on the lines live in _items. Refreshes replace those alone, while m_order keeps
    // the order as it was when the sheet opened, and the header and status are read from it.
    _items = orderItems(m_order);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addStretch(1);
    auto* surface = new Surface(this);
    surface->setObjectName(QStringLiteral("orderDetailSurface"));
    surface->setAttribute(Qt::WA_StyledBackground);
    surface->setMaximumWidth(kMaxSheetWidth);
    surface->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    surface->setStyleSheet(
        QStringLiteral("QFrame#orderDetailSurface { background: %1; border-top-left-radius: 24px;"
                       " border-top-right-radius: 24px; }")
            .arg(palette().color(QPalette::Base).name()));
    // With stretches of 1, 100 and 1 the surface takes almost the whole width of a narrow window.
    // Once it reaches its maximum the ends share the rest: a width of 1000 leaves 180 on each
    // side. A press there falls on the modal and closes it.
    outer->addWidget(surface, 100);
    outer->addStretch(1);

    m_layout = new QVBoxLayout(surface);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto* handle = new DragHandle(surface);
    // The handle sits in m_layout beside the body, not inside it, so it and this callback survive
    // each _rebuild.
    handle->onDismiss = [this] { _closeSheet(); };
    m_layout->addWidget(handle);

    // Needs m_layout and _items, both set above. The body is built before the menu is asked for,
    // so the order's lines are there without waiting for the network.
    _rebuild();
    // The menu for the picker is fetched once, as the sheet opens, without holding it up.
    _loadProducts();
}

// Coroutines that are still waiting do not keep the modal alive. Their QPointer turns null here,
// and they stop when they resume.
OrderDetailModal::~OrderDetailModal() = default;

// Returns at once with the modal in place, for callers that need not wait. The constructor has
// already started loading the products by the time the sheet is shown.
OrderDetailModal* OrderDetailModal::open(QWidget* context, Json order,
                                         std::function<void()> onUpdated) {
    auto* modal = new OrderDetailModal(std::move(order), std::move(onUpdated));
    BottomSheetOptions options;
    options.initialSize = 0.9;
    options.dismissible = true;
    // The surface built in the constructor rounds its own top corners, so the sheet is told not
    // to.
    options.roundedTop = false;
    BottomSheet* sheet = BottomSheet::show(context, modal, options);
    // The sheet draws its own rounded surface; the panel behind it stays see-through.
    if (auto* panel = sheet->findChild<QFrame*>(QStringLiteral("bottomSheetPanel"))) {
        panel->setAutoFillBackground(false);
        panel->setStyleSheet(
            QStringLiteral("QFrame#bottomSheetPanel { background: transparent; }"));
    }
    // Until this is set, _isShown counts the missing sheet as shown, so a request that ends early
    // is not taken for one that came after the closing.
    modal->m_sheet = sheet;
    // The sheet can also close without _closeSheet, for instance when the user dismisses it.
    // Recording it here lets waiting coroutines notice. The modal is the connection's context, so
    // the connection ends with it.
    connect(sheet, &BottomSheet::closed, modal, [modal] { modal->m_dismissed = true; });
    return modal;
}

// The waiting form of open: it finishes when the sheet gives its result, whatever closed it. The
// order and callback are taken by value and handed on, so nothing of the caller's is needed during
// the wait.
QCoro::Task<void> OrderDetailModal::show(QWidget* context, Json order,
                                         std::function<void()> onUpdated) {
    OrderDetailModal* modal = open(context, std::move(order), std::move(onUpdated));
    // Held weakly because the modal and its sheet can go while this coroutine is suspended.
    QPointer<BottomSheet> sheet = modal->sheet();
    if (!sheet) co_return;
    co_await sheet->result();
}

void OrderDetailModal::changeEvent(QEvent* event) {
    // Texts are read when the widgets are built, so a new language needs a new body. The open
    // picker and its tab survive, because both are kept in members rather than in the widgets.
    if (event->type() == QEvent::LanguageChange) _rebuild();
    QWidget::changeEvent(event);
}

// Reached by presses beside the surface, since Surface accepts those that fall on it.
void OrderDetailModal::mousePressEvent(QMouseEvent* event) {
    event->accept();
    _closeSheet();
}

// ---- state helpers

QString OrderDetailModal::_status() const {
    return orderStatus(m_order);
}

// The status comes from m_order, which no refresh replaces, so this answer stays the same while
// the sheet is open. A successful status change closes the sheet rather than switching its
// buttons.
bool OrderDetailModal::_isEditable() const {
    return isOpenStatus(_status());
}

// An order without a readable id gives 0, and the request paths are built with that.
qint64 OrderDetailModal::_orderId() const {
    return json::integer(m_order, "id").value_or(0);
}

// The flag is asked first because it is set before the sheet has finished closing. A modal without
// a sheet counts as shown as long as it has not been dismissed.
bool OrderDetailModal::_isShown() const {
    if (m_dismissed) return false;
    return !m_sheet || !m_sheet->isClosed();
}

// Outside the picker a change of the flag rebuilds the body, which disables the plus and minus
// buttons and puts a spinner in place of the footer's actions. Setting the value it already has
// does nothing, which spares a rebuild.
void OrderDetailModal::_setBusy(bool busy) {
    if (_isLoading == busy) return;
    _isLoading = busy;
    // The picker shows nothing of the busy flag: its cards just ignore taps meanwhile.
    if (!_showProductPicker) _rebuild();
}

// The flag is set before the sheet is closed, so anything that runs during the closing already
// finds the modal gone from view. Calling it again has no further effect.
void OrderDetailModal::_closeSheet() {
    m_dismissed = true;
    if (m_sheet && !m_sheet->isClosed()) m_sheet->close();
}

// The callback is optional and belongs to the opener, which may delete the modal in it. Code that
// goes on afterwards has to check its QPointer again.
void OrderDetailModal::_runOnUpdated() {
    if (m_onUpdated) m_onUpdated();
}

// The localized word for an error stands before the description, so the bar reads like "Error: no
// connection" in English.
void OrderDetailModal::_showError(const QString& failure) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    showErrorSnackBar(this, l10n->error() + QStringLiteral(": ") + failure);
}

OrderDetailModal::_StatusInfo OrderDetailModal::_getStatusInfo(const QString& status) const {
    // The sheet names the status in the interface's language but keeps the colour the order
    // card shows it in.
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QColor color = orderStatusColor(status);
    if (status == OrderStatus::pending)
        return {l10n->pending(), color, QStringLiteral("hourglass_empty")};
    if (status == OrderStatus::confirmed)
        return {l10n->confirmed(), color, QStringLiteral("check_circle_outline")};
    if (status == OrderStatus::preparing)
        return {l10n->preparing(), color, QStringLiteral("restaurant")};
    if (status == OrderStatus::ready) return {l10n->ready(), color, QStringLiteral("check_circle")};
    if (status == OrderStatus::served) return {l10n->served(), color, QStringLiteral("done_all")};
    if (status == OrderStatus::closed) return {l10n->closed(), color, QStringLiteral("receipt")};
    if (status == OrderStatus::cancelled)
        return {l10n->cancelled(), color, QStringLiteral("cancel")};
    // A status that matches none of the above is shown as its raw text with a neutral icon, so the
    // header still has something to show.
    return {status, color, QStringLiteral("info")};
}

// ---- building

void OrderDetailModal::_rebuild() {
    // Read before the old area goes. The value is kept in a member, so it is still there after a
    // visit to the picker, when there is no list to read it from.
    if (m_linesArea) m_linesScroll = m_linesArea->verticalScrollBar()->value();
    if (m_body) {
        // Deleted later: the button whose click led here may still be on the stack.
        m_layout->removeWidget(m_body);
        // Hidden and taken out of the sheet at once, so the old body is neither seen nor found by
        // a search among the children while it waits to be deleted.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    // m_layout's parent is the surface, so the body becomes its child below the handle.
    auto* body = new QWidget(m_layout->parentWidget());
    body->setObjectName(QStringLiteral("orderDetailBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader());
    // The picker takes the place of both the lines and the footer. The header is built in either
    // case and picks its own form from the same flag.
    if (_showProductPicker) {
        column->addWidget(_buildPicker(), 1);
    } else {
        column->addWidget(_buildOrderContent(), 1);
        column->addWidget(_buildFooter());
    }
    m_layout->addWidget(body, 1);
    // The sheet may be visible already, and this shows the new body at once instead of on a later
    // turn of the event loop.
    body->show();
    m_body = body;

    if (m_linesArea && m_linesScroll > 0) {
        const int value = m_linesScroll;
        QPointer<QScrollArea> area = m_linesArea;
        // A new area has no scroll range until it is laid out, and a value set now would be cut to
        // 0. A timer of zero waits for the next turn of the event loop. If the list has become
        // shorter, the scroll bar cuts the value to its new end.
        QTimer::singleShot(0, area, [area, value] {
            if (area) area->verticalScrollBar()->setValue(value);
        });
    }
}

// Has two forms: in the picker a back button and a title, otherwise the table, its category, the
// waiter and the status.
QWidget* OrderDetailModal::_buildHeader() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("sheetHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 4, 20, 12);
    row->setSpacing(12);
    // Qt mirrors the order of the row by itself but not the icon's drawing, so the arrow is chosen
    // by hand.
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    if (_showProductPicker) {
        auto* back = new QToolButton(header);
        back->setObjectName(QStringLiteral("pickerBackButton"));
        back->setIcon(
            icons::icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
                        palette().color(QPalette::WindowText)));
        back->setIconSize(QSize(24, 24));
        back->setAutoRaise(true);
        back->setCursor(Qt::PointingHandCursor);
        connect(back, &QToolButton::clicked, this, [this] {
            // The flag has to change before the rebuild, which reads it to decide what to show.
            _showProductPicker = false;
            _rebuild();
        });
        row->addWidget(back);
        row->addWidget(
            textLabel(l10n->selectProduct(), header, 18, 700, QStringLiteral("sheetTitleLabel")),
            1);
        return header;
    }

    // Reads the order as it was when the sheet opened; changed lines do not alter this part of the
    // header.
    const OrderModel model(m_order);
    row->addWidget(iconCircle(QStringLiteral("table_restaurant"), 48, kIndigo, header, 0.12));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(textLabel(model.tableName().value_or(l10n->tableLabel()), header, 20, 700,
                                QStringLiteral("sheetTitleLabel")));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // An order whose table has no category gets no chip, and one whose category lacks a name gets
    // an empty text.
    if (const Json* category = model.tableCategory()) {
        auto* chip = textLabel(json::string(*category, "name").value_or(QString()), header, 11, 600,
                               QStringLiteral("categoryChip"));
        chip->setStyleSheet(
            QStringLiteral("background: %1; color: #B45309; border-radius: 6px; padding: 2px 8px;")
                .arg(rgba(kAmber, 0.18)));
        chips->addWidget(chip);
    }
    // The waiter is left out when the order has no user. A user without a name is shown by the
    // general word for a waiter.
    if (model.user()) {
        chips->addWidget(
            icons::label(QStringLiteral("person"), 14, QColor(0x64, 0x74, 0x8B), header));
        auto* waiter = textLabel(model.userName().value_or(l10n->waiter()), header, 12, 400,
                                 QStringLiteral("waiterLabel"));
        waiter->setStyleSheet(QStringLiteral("color: #64748B;"));
        chips->addWidget(waiter);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    row->addLayout(column, 1);

    const _StatusInfo info = _getStatusInfo(_status());
    auto* statusPill = new QFrame(header);
    statusPill->setObjectName(QStringLiteral("statusPill"));
    statusPill->setAttribute(Qt::WA_StyledBackground);
    statusPill->setStyleSheet(
        QStringLiteral("QFrame#statusPill { background: %1; border-radius: 14px; }")
            .arg(rgba(info.color, 0.15)));
    // The height is fixed so that the radius of 14 stays below half of it, which is 15, and the
    // corners stay round.
    statusPill->setFixedHeight(30);
    auto* pillRow = new QHBoxLayout(statusPill);
    pillRow->setContentsMargins(10, 5, 12, 5);
    pillRow->setSpacing(6);
    pillRow->addWidget(icons::label(info.icon, 16, info.color, statusPill));
    auto* pillText = textLabel(info.label, statusPill, 13, 600, QStringLiteral("statusPillLabel"));
    pillText->setStyleSheet(QStringLiteral("color: %1;").arg(info.color.name()));
    pillRow->addWidget(pillText);
    row->addWidget(statusPill, 0, Qt::AlignVCenter);
    return header;
}

// Builds the part between header and footer: a button to add products if the order may be changed,
// then either a note that there are no lines or the scrolling list of them.
QWidget* OrderDetailModal::_buildOrderContent() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("orderContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(12);

    if (_isEditable()) {
        // Icon and text in the button's own row keep their order in both writing directions.
        auto* add = filledButton(QString(), kGreen, QStringLiteral("addProductsButton"), content);
        // The button was made without a text, as its label is a child widget, so screen readers
        // need the name from here.
        add->setAccessibleName(l10n->addProducts());
        auto* addRow = new QHBoxLayout(add);
        addRow->setContentsMargins(12, 8, 12, 8);
        addRow->setSpacing(8);
        addRow->addStretch(1);
        addRow->addWidget(icons::label(QStringLiteral("add"), 20, Qt::white, add));
        auto* addText = textLabel(l10n->addProducts(), add, 14, 600, QStringLiteral("buttonText"));
        addText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        addRow->addWidget(addText);
        addRow->addStretch(1);
        // Runs after the icon and text have been added, since it reaches only children that exist.
        // Clicks on them then count as clicks on the button.
        for (QWidget* child : add->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(add, &QPushButton::clicked, this, [this] {
            _showProductPicker = true;
            _rebuild();
        });
        column->addWidget(add);
    }

    // Forgets the area of the body being replaced. Without this an order that has just lost its
    // last line would leave _rebuild holding the old area.
    m_linesArea = nullptr;
    if (_items.empty()) {
        auto* empty = new QWidget(content);
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->addStretch(1);
        emptyColumn->addWidget(
            icons::label(QStringLiteral("shopping_basket"), 56, QColor(0xCB, 0xD5, 0xE1), empty), 0,
            Qt::AlignHCenter);
        auto* text = textLabel(l10n->cartEmpty(), empty, 15, 500, QStringLiteral("cartEmptyLabel"));
        text->setStyleSheet(QStringLiteral("color: #94A3B8;"));
        emptyColumn->addWidget(text, 0, Qt::AlignHCenter);
        emptyColumn->addStretch(1);
        column->addWidget(empty, 1);
        return content;
    }

    auto* area = new QScrollArea(content);
    area->setObjectName(QStringLiteral("orderLinesArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("orderLines"));
    list->setStyleSheet(QStringLiteral("QWidget#orderLines { background: transparent; }"));
    auto* lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 8);
    lines->setSpacing(8);
    for (const Json& line : _items) lines->addWidget(_buildLineCard(line));
    // The stretch takes the height left over, so a few cards stay together at the top instead of
    // being spread out.
    lines->addStretch(1);
    area->setWidget(list);
    column->addWidget(area, 1);
    // Set once the list is complete; _rebuild uses it to put the scroll position back and, next
    // time, to read it.
    m_linesArea = area;
    return content;
}

// Shows one line with its unit price, quantity and total, plus buttons to change the quantity
// while the order is open. The card holds no state of its own: after a change it is replaced when
// _refreshOrder rebuilds the list.
QWidget* OrderDetailModal::_buildLineCard(const Json& line) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const OrderItemModel item(line);
    const qint64 quantity = item.quantity();

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("orderLine"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("QFrame#orderLine { background: #F8FAFC; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(iconCircle(QStringLiteral("restaurant"), 40, kIndigo, card, 0.10));

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* name = textLabel(item.productName().value_or(l10n->productText()), card, 15, 600,
                           QStringLiteral("lineNameLabel"));
    name->setWordWrap(true);
    column->addWidget(name);
    auto* prices = new QHBoxLayout;
    prices->setSpacing(8);
    auto* unit =
        textLabel(formatMoney(item.unitPrice()) + QStringLiteral(" × ") + QString::number(quantity),
                  card, 13, 400, QStringLiteral("lineUnitPriceLabel"));
    unit->setStyleSheet(QStringLiteral("color: #64748B;"));
    prices->addWidget(unit);
    prices->addWidget(
        pill(formatMoney(item.lineTotal()), kGreen, card, QStringLiteral("lineTotalLabel")));
    prices->addStretch(1);
    column->addLayout(prices);
    row->addLayout(column, 1);

    if (_isEditable()) {
        // Must agree with _decrementItem, which deletes the line for a quantity of 1 or less. A
        // line of 2 shows a minus and goes down to 1; a line of 1 shows the bin.
        const bool removes = quantity <= 1;
        auto* minus =
            removes ? roundButton(QStringLiteral("delete"), kRed, rgba(kRed, 0.12),
                                  QStringLiteral("decrementButton"), card)
                    : roundButton(QStringLiteral("remove"), Qt::white, QStringLiteral("#94A3B8"),
                                  QStringLiteral("decrementButton"), card);
        minus->setEnabled(!_isLoading);
        auto* count = textLabel(QString::number(quantity), card, 15, 700,
                                QStringLiteral("lineQuantityLabel"));
        count->setMinimumWidth(24);
        count->setAlignment(Qt::AlignCenter);
        auto* plus = roundButton(QStringLiteral("add"), Qt::white, kGreen.name(),
                                 QStringLiteral("incrementButton"), card);
        plus->setEnabled(!_isLoading);
        // The line and quantity are copied into the handler, because _items is replaced at each
        // refresh and a reference into it would not last. The flag is checked again at the click,
        // as the disabled look alone comes from the moment the card was built.
        connect(minus, &QPushButton::clicked, this, [this, line, quantity] {
            if (!_isLoading) _decrementItem(line, quantity);
        });
        connect(plus, &QPushButton::clicked, this, [this, line, quantity] {
            if (!_isLoading) _incrementItem(line, quantity);
        });
        row->addWidget(minus);
        row->addWidget(count);
        row->addWidget(plus);
    }
    return card;
}

// Shows the total above the actions that the order's status allows. The actions are absent, not
// just disabled, while a request runs.
QWidget* OrderDetailModal::_buildFooter() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("sheetFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("QFrame#sheetFooter { border-top: 1px solid #E2E8F0; }"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(12);

    auto* totals = new QHBoxLayout;
    totals->addWidget(
        textLabel(l10n->total(), footer, 18, 600, QStringLiteral("footerTotalTitle")));
    totals->addStretch(1);
    auto* amount = textLabel(formatMoney(linesTotal(_items)), footer, 22, 700,
                             QStringLiteral("footerTotalLabel"));
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(kGreen.name()));
    totals->addWidget(amount);
    column->addLayout(totals);

    // Returning here leaves no button to press, so a second status change or payment cannot be
    // started from the footer during a request.
    if (_isLoading) {
        column->addWidget(new ProgressCircle(footer, 32), 0, Qt::AlignHCenter);
        footer->findChild<ProgressCircle*>()->setObjectName(QStringLiteral("footerProgress"));
        return footer;
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    const QString status = _status();
    auto addAction = [&](QPushButton* button) { actions->addWidget(button, 1); };
    // Makes a click handler that owns a copy of the next status, so it does not depend on anything
    // local to this function once the footer has been built.
    auto changeTo = [this](const QString& next) { return [this, next] { _updateStatus(next); }; };

    // The order moves one step at a time: pending or confirmed to preparing, then ready, then
    // served. A confirmed order has the same next step as a pending one.
    if (status == OrderStatus::pending || status == OrderStatus::confirmed) {
        auto* b = filledButton(l10n->startPreparingOrder(), kAmber,
                               QStringLiteral("startPreparingButton"), footer);
        connect(b, &QPushButton::clicked, this, changeTo(OrderStatus::preparing));
        addAction(b);
    } else if (status == OrderStatus::preparing) {
        auto* b =
            filledButton(l10n->markReady(), kGreen, QStringLiteral("markReadyButton"), footer);
        connect(b, &QPushButton::clicked, this, changeTo(OrderStatus::ready));
        addAction(b);
    } else if (status == OrderStatus::ready) {
        auto* b =
            filledButton(l10n->markServed(), kBlueGrey, QStringLiteral("markServedButton"), footer);
        connect(b, &QPushButton::clicked, this, changeTo(OrderStatus::served));
        addAction(b);
    } else if (status == OrderStatus::served) {
        // Serving is the last step made by a plain status change. From here the order ends through
        // the payment dialog, whose request closes the bill.
        auto* b = filledButton(l10n->closeBill(), kTeal, QStringLiteral("closeBillButton"), footer);
        connect(b, &QPushButton::clicked, this, [this] { _showPaymentMethodDialog(); });
        addAction(b);
    }
    // Offered beside the next step for as long as the order is open. A status that is not open and
    // has no step above leaves the row empty.
    if (isOpenStatus(status)) {
        // Cancelling asks nothing: the order goes at once.
        auto* cancel = new QPushButton(l10n->cancelOrder(), footer);
        cancel->setObjectName(QStringLiteral("cancelOrderButton"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setMinimumHeight(44);
        cancel->setFont(AppTheme::font(14, 600));
        cancel->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                           " border-radius: 8px; padding: 10px 12px; }")
                .arg(kRed.name()));
        connect(cancel, &QPushButton::clicked, this, changeTo(OrderStatus::cancelled));
        addAction(cancel);
    }
    column->addLayout(actions);
    return footer;
}

// Has three forms: a failure with a button to try again, a spinner while the lists are missing,
// and the categories as tabs with their products below.
QWidget* OrderDetailModal::_buildPicker() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("productPicker"));
    auto* column = new QVBoxLayout(picker);
    column->setContentsMargins(20, 0, 20, 12);
    column->setSpacing(12);

    // A failure is shown only when there are no lists to show. The test comes before the
    // spinner's, whose condition would be true as well.
    if ((_categories.empty() || !_hasTabController) && _productsFailure) {
        // A spinner that never ends would hide that the lists did not come.
        column->addStretch(1);
        auto* text = new PlainLabel(l10n->dataLoadFailed(*_productsFailure), picker);
        text->setObjectName(QStringLiteral("pickerErrorText"));
        text->setFont(AppTheme::font(14));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(12);
        auto* retry = new QPushButton(l10n->retry(), picker);
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setProperty("raised", true);
        retry->setCursor(Qt::PointingHandCursor);
        // The order matters: with the failure cleared, the rebuild shows the spinner, and then the
        // request starts. Rebuilding first would show the same error again.
        connect(retry, &QPushButton::clicked, this, [this] {
            _productsFailure.reset();
            _rebuild();
            _loadProducts();
        });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return picker;
    }

    if (_categories.empty() || !_hasTabController) {
        column->addStretch(1);
        auto* progress = new ProgressCircle(picker, 40);
        progress->setObjectName(QStringLiteral("pickerProgress"));
        column->addWidget(progress, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return picker;
    }

    // Appears once the order has a line, so that the total can be watched while products are
    // added.
    if (!_items.empty()) {
        auto* summary = new QFrame(picker);
        summary->setObjectName(QStringLiteral("pickerSummaryBar"));
        summary->setAttribute(Qt::WA_StyledBackground);
        summary->setStyleSheet(
            QStringLiteral("QFrame#pickerSummaryBar { background: %1; border: 1px solid %2;"
                           " border-radius: 12px; }")
                .arg(rgba(kGreen, 0.10), rgba(kGreen, 0.35)));
        auto* row = new QHBoxLayout(summary);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        // Counts lines, not units: three teas and one cake give 2.
        auto* count = textLabel(QString::number(_items.size()), summary, 15, 700,
                                QStringLiteral("pickerSummaryCount"));
        count->setFixedSize(36, 36);
        count->setAlignment(Qt::AlignCenter);
        count->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 18px;")
                                 .arg(kGreen.name()));
        row->addWidget(count);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* cart = textLabel(l10n->yourCart(), summary, 12, 500);
        cart->setStyleSheet(
            QStringLiteral("color: #047857; background: transparent; border: none;"));
        texts->addWidget(cart);
        auto* total = textLabel(formatMoney(linesTotal(_items)), summary, 17, 700,
                                QStringLiteral("pickerSummaryTotal"));
        total->setStyleSheet(
            QStringLiteral("color: #065F46; background: transparent; border: none;"));
        texts->addWidget(total);
        row->addLayout(texts, 1);
        auto* done =
            filledButton(l10n->done(), kGreen, QStringLiteral("pickerDoneButton"), summary);
        done->setMinimumWidth(96);
        connect(done, &QPushButton::clicked, this, [this] {
            _showProductPicker = false;
            _rebuild();
        });
        row->addWidget(done);
        column->addWidget(summary);
    }

    auto* tabs = new QTabBar(picker);
    tabs->setObjectName(QStringLiteral("pickerTabBar"));
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    tabs->setDrawBase(false);
    tabs->setFont(AppTheme::font(14, 600));
    tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 10px 16px; color: #64748B; border: none;"
                       " border-bottom: 2px solid transparent; }"
                       "QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }")
            .arg(kIndigo.name()));
    auto* pages = new QStackedWidget(picker);
    pages->setObjectName(QStringLiteral("pickerPages"));
    for (const Json& category : _categories) {
        tabs->addTab(json::string(category, "name").value_or(QString()));
        // A category without an id gets an empty page. Were the id not checked below, its missing
        // value would equal that of products without a category, and those would land here.
        const std::optional<qint64> categoryId = json::integer(category, "id");
        auto* area = new QScrollArea(pages);
        area->setFrameShape(QFrame::NoFrame);
        area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        area->viewport()->setAutoFillBackground(false);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* grid = new ProductGrid;
        auto* layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setHorizontalSpacing(ProductGrid::spacing);
        layout->setVerticalSpacing(ProductGrid::spacing);
        // Counts the products placed on this page, not those looked at, so skipped products leave
        // no holes. The third one has index 2 and goes to row 1, column 0.
        int index = 0;
        for (const Json& product : _products) {
            // Availability is not looked at here: the administrator may add anything.
            if (!categoryId || json::integer(product, "category_id") != categoryId) continue;
            layout->addWidget(_buildProductCard(product), index / 2, index % 2);
            ++index;
        }
        // Equal stretches give both columns the same width, as ProductGrid assumes, and keep a
        // single card at half the width.
        layout->setColumnStretch(0, 1);
        layout->setColumnStretch(1, 1);
        // An empty row below the cards takes the spare height. With three cards in rows 0 and 1 it
        // is row 2; with four it is row 3.
        layout->setRowStretch(index / 2 + 1, 1);
        area->setWidget(grid);
        pages->addWidget(area);
    }
    // The remembered tab is kept within the list. The list is not empty here, so the upper bound
    // is at least 0.
    const int selected = qBound(0, _selectedTab, int(_categories.size()) - 1);
    // Both the bar and the pages are set by hand because their connection is made afterwards.
    // Restoring the tab therefore does not run the handler.
    tabs->setCurrentIndex(selected);
    pages->setCurrentIndex(selected);
    connect(tabs, &QTabBar::currentChanged, this, [this, pages](int index) {
        // Remembered so that the rebuild after a product is added comes back to this tab and not
        // to the first.
        _selectedTab = index;
        pages->setCurrentIndex(index);
    });
    column->addWidget(tabs);
    column->addWidget(pages, 1);
    return picker;
}

// A product in the order gets a green card with its quantity; any other gets a plain card with a
// plus. A product without an id counts as not in the order.
QWidget* OrderDetailModal::_buildProductCard(const Json& product) {
    const std::optional<qint64> productId = json::integer(product, "id");
    const qint64 quantity = productId ? _getItemQtyForProduct(*productId) : 0;
    const bool inOrder = quantity >= 1;

    auto* card = new TapFrame;
    card->setObjectName(QStringLiteral("productCard"));
    card->setProperty("productId", productId ? QVariant(*productId) : QVariant());
    card->setAttribute(Qt::WA_StyledBackground);
    card->setCursor(Qt::PointingHandCursor);
    // The height is left to ProductGrid, which sets it from the width of the column.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    card->setStyleSheet(
        inOrder
            ? QStringLiteral("QFrame#productCard { background: %1; border: 2px solid %2;"
                             " border-radius: 14px; }")
                  .arg(rgba(kGreen, 0.08), kGreen.name())
            : QStringLiteral("QFrame#productCard { background: white; border: 1px solid #E2E8F0;"
                             " border-radius: 14px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(8);
    column->addStretch(1);
    if (inOrder) {
        auto* badge = textLabel(QString::number(quantity), card, 16, 700,
                                QStringLiteral("productQuantityBadge"));
        badge->setFixedSize(40, 40);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(
            QStringLiteral("background: %1; color: white; border-radius: 20px; border: none;")
                .arg(kGreen.name()));
        column->addWidget(badge, 0, Qt::AlignHCenter);
    } else {
        auto* plus = iconCircle(QStringLiteral("add"), 40, kIndigo, card, 0.12);
        plus->setObjectName(QStringLiteral("productAddIcon"));
        column->addWidget(plus, 0, Qt::AlignHCenter);
    }
    auto* name = textLabel(json::string(product, "name").value_or(QString()), card, 14, 600,
                           QStringLiteral("productNameLabel"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    // Leaves room for two lines of the name and 2 pixels more: a line spacing of 17 gives 36. The
    // font must be set by now, since its measurements are used.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    name->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    column->addWidget(name);
    auto* price = pill(formatMoney(readUnitPrice(product, "price")), kGreen, card,
                       QStringLiteral("productPriceLabel"));
    column->addWidget(price, 0, Qt::AlignHCenter);
    column->addStretch(1);

    for (QWidget* child : card->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps its own copy of the product, as the list may be replaced by a later load. The busy
    // flag is asked at the tap because _setBusy does not rebuild the picker.
    card->onTap = [this, product] {
        if (!_isLoading) _addProduct(product);
    };
    return card;
}

// To be called after _categories has been replaced. It starts again at the first tab, and an empty
// list leaves the picker without tabs.
void OrderDetailModal::_buildTabController() {
    _hasTabController = !_categories.empty();
    _selectedTab = 0;
}

// Gives the quantity of the first line with this product; further lines of the same product are
// not added to it. A line without a product id matches nothing, and no match gives 0.
qint64 OrderDetailModal::_getItemQtyForProduct(qint64 productId) const {
    for (const Json& line : _items) {
        if (json::integer(line, "product_id") == productId)
            return json::integer(line, "quantity").value_or(0);
    }
    return 0;
}

// ---- requests

QCoro::Task<void> OrderDetailModal::_updateStatus(QString status) {
    // The coroutine can outlast the modal, so it watches it through a weak pointer. The status
    // came by value, because the button's handler that passed it may be deleted during the wait.
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = ApiConstants::orderStatus(_orderId());
    const Json body = OrderStatusRequest{status}.toJson();
    // Everything the request needs is captured by value, so it can be sent and finished without
    // the modal.
    const Request send = [api, path, body] { return api->put(path, body); };
    const bool done = co_await _sendChange(send);
    // When this stops the coroutine nothing is left to do: _sendChange has shown the error itself,
    // or the sheet is no longer there.
    if (!self || !done) co_return;
    // Read while the modal is known to exist, since the callback below may delete it.
    const QString message = AppLocalizations::of(self)->orderUpdated();
    self->_closeSheet();
    self->_runOnUpdated();
    // Checked again because the callback has run since the last check. The message comes after the
    // closing, when the sheet no longer covers the page.
    if (self) {
        SnackBar bar;
        bar.text = message;
        showSnackBar(self, bar);
    }
}

QCoro::Task<void> OrderDetailModal::_incrementItem(Json line, qint64 quantity) {
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = ApiConstants::orderItem(_orderId(), json::integer(line, "id").value_or(0));
    // Sends the new quantity itself and not a step of one: a card that shows 2 sends 3. The number
    // comes from the card as it was drawn.
    const Json body = OrderItemQuantityRequest{quantity + 1}.toJson();
    const Request send = [api, path, body] { return api->put(path, body); };
    const bool done = co_await _sendChange(send);
    if (!self || !done) co_return;
    // The busy flag is still set at this point and is cleared by the refresh, so the buttons stay
    // disabled until the new lines are there.
    co_await self->_refreshOrder();
}

QCoro::Task<void> OrderDetailModal::_decrementItem(Json line, qint64 quantity) {
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = ApiConstants::orderItem(_orderId(), json::integer(line, "id").value_or(0));
    // The choice between changing and deleting is made here: 3 sends a quantity of 2, while 1
    // deletes the line. Both calls must return the same type, as the lambda's result is deduced
    // from them.
    const Request send = [api, path, quantity] {
        if (quantity > 1) {
            const Json body = OrderItemQuantityRequest{quantity - 1}.toJson();
            return api->put(path, body);
        }
        // The last unit goes with its line, without asking.
        return api->delete_(path);
    };
    const bool done = co_await _sendChange(send);
    if (!self || !done) co_return;
    co_await self->_refreshOrder();
}

// Fetches the order after a change and takes over its lines. It is entered with the busy flag set,
// and each way out with the sheet still shown clears it.
QCoro::Task<void> OrderDetailModal::_refreshOrder() {
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = QStringLiteral("/orders/%1").arg(_orderId());
    // Stays empty if the request throws. The failure is dealt with after the block, once it is
    // known whether the sheet is still there.
    std::optional<ApiResponse> answer;
    try {
        answer = co_await api->get(path);
    } catch (...) {
    }
    if (!self || !self->_isShown()) co_return;
    if (!answer) {
        // A failed refresh after a successful change says nothing; the lines stay.
        self->_setBusy(false);
        co_return;
    }
    // An answer that cannot be read is a failed refresh: the lines stay.
    Json items;
    // The lines are read into a local first, so an answer that throws halfway leaves _items
    // untouched.
    try {
        items = orderLinesFrom(answer->data);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("Failed to read the order: ") + QString::fromUtf8(e.what()));
        self->_setBusy(false);
        co_return;
    }
    self->_items = std::move(items);
    // Cleared directly and not through _setBusy, which would rebuild once more or, in the picker,
    // not at all. The single rebuild below covers both, and renews the picker's badges and total.
    self->_isLoading = false;
    self->_rebuild();
    // Comes last because the callback may delete the modal; nothing of it is used afterwards.
    self->_runOnUpdated();
}

QCoro::Task<void> OrderDetailModal::_loadProducts() {
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    // Both requests run at once and are waited for together; one failure fails both.
    QCoro::Task<Settled> categoriesRequest = settle(api->get(QStringLiteral("/categories")));
    // A QCoro task starts running when it is called, so both requests are under way before the
    // first wait. Waiting for one after the other therefore takes only as long as the slower one.
    QCoro::Task<Settled> productsRequest = settle(api->get(QStringLiteral("/products")));
    const Settled categories = co_await categoriesRequest;
    const Settled products = co_await productsRequest;
    // The sheet may have closed during the wait: nothing more is done for a gone sheet.
    if (!self || !self->_isShown()) co_return;
    // If both requests failed, the one for the categories is reported.
    const std::exception_ptr failure = categories.failure ? categories.failure : products.failure;
    if (failure) {
        debugPrint(QStringLiteral("Failed to load products: ") + describeFailure(failure));
        self->_productsFailure = describeFailure(failure);
        // Outside the picker nothing shows these lists, so a rebuild would be wasted. The failure
        // is kept and appears when the picker is opened.
        if (self->_showProductPicker) self->_rebuild();
        co_return;
    }
    Json categoryList;
    Json productList;
    // Both lists are read before either is stored, so an unreadable second one cannot leave new
    // categories beside old products. The responses are opened only after both failures have been
    // ruled out.
    try {
        categoryList = json::listFrom(categories.response->data, "categories");
        productList = json::listFrom(products.response->data, "products");
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("Failed to load products: ") + QString::fromUtf8(e.what()));
        self->_productsFailure = describeFailure(e);
        if (self->_showProductPicker) self->_rebuild();
        co_return;
    }
    self->_productsFailure.reset();
    self->_categories = std::move(categoryList);
    self->_products = std::move(productList);
    // Has to follow the new categories, from which it decides whether there are tabs.
    self->_buildTabController();
    if (self->_showProductPicker) self->_rebuild();
}

QCoro::Task<void> OrderDetailModal::_addProduct(Json product) {
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = ApiConstants::orderItems(_orderId());
    // Each tap adds one unit. The answer to the request is not used; the card's new quantity comes
    // from the refresh that follows.
    const Json body = OrderItemRequest{json::integer(product, "id").value_or(0), 1}.toJson();
    const Request send = [api, path, body] { return api->post(path, body); };
    const bool done = co_await _sendChange(send);
    if (!self || !done) co_return;
    co_await self->_refreshOrder();
}

// Shared by the status and line changes. True means that the change was accepted and the sheet is
// still shown, with the busy flag left on for the caller to clear or to close with. False means
// that the caller has nothing more to do.
QCoro::Task<bool> OrderDetailModal::_sendChange(Request send) {
    QPointer<OrderDetailModal> self(this);
    // Set before the first wait, so a second tap finds the flag already on and is ignored.
    _setBusy(true);
    std::exception_ptr failure;
    try {
        co_await send();
    } catch (...) {
        // Kept rather than reported here, because the sheet may have been dismissed during the
        // request. In that case the failure stays silent.
        failure = std::current_exception();
    }
    if (!self || !self->_isShown()) co_return false;
    if (failure) {
        // The controls come back before the message appears, so the user can try again at once.
        self->_setBusy(false);
        self->_showError(describeFailure(failure));
        co_return false;
    }
    co_return true;
}

// ---- bill closing

QPushButton* OrderDetailModal::_buildPaymentOption(const QString& method, const QString& label,
                                                   const QString& icon, const QColor& colour) {
    // Made without a parent; the dialog's column takes it over when it is added. The caller also
    // connects the click.
    auto* option = new QPushButton;
    option->setObjectName(method + QStringLiteral("PaymentButton"));
    option->setCursor(Qt::PointingHandCursor);
    option->setMinimumHeight(64);
    option->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       "QPushButton:hover { background: %3; }")
            .arg(rgba(colour, 0.06), rgba(colour, 0.30), rgba(colour, 0.12)));
    auto* row = new QHBoxLayout(option);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(iconCircle(icon, 40, colour, option, 0.15));
    auto* text = textLabel(label, option, 16, 600, QStringLiteral("paymentOptionLabel"));
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                            .arg(palette().color(QPalette::WindowText).name()));
    row->addWidget(text, 1);
    // The chevron points to the trailing edge, away from the text: right in a left-to-right
    // layout, left otherwise.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    row->addWidget(icons::label(
        rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 22, kGrey, option));
    for (QWidget* child : option->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return option;
}

QCoro::Task<void> OrderDetailModal::_showPaymentMethodDialog() {
    // The dialog waits for the user as long as it takes, and the sheet below may go in that time,
    // so the modal is held weakly.
    QPointer<OrderDetailModal> self(this);
    auto* dialog = new AppDialog(this);
    dialog->setObjectName(QStringLiteral("paymentMethodDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(icons::label(QStringLiteral("payment"), 28, kTeal, content));
    // The payment texts are fixed: the cash desk's wording, whatever the interface language.
    title->addWidget(textLabel(QStringLiteral("Ödeme Yöntemi"), content, 20, 600,
                               QStringLiteral("paymentDialogTitle")),
                     1);
    column->addLayout(title);
    struct Choice {
        QString method;
        QString label;
        QString icon;
        QColor colour;
    };
    const Choice choices[] = {
        {PaymentMethod::cash, QStringLiteral("Nakit"), QStringLiteral("money"), kCashGreen},
        {PaymentMethod::card, QStringLiteral("Kredi Kartı"), QStringLiteral("credit_card"), kBlue},
        {PaymentMethod::other, QStringLiteral("Diğer"), QStringLiteral("account_balance_wallet"),
         kOrange},
    };
    // Each button closes the dialog with its own method as the result, which is what exec gives
    // back below. The buttons do not close the bill themselves.
    for (const Choice& choice : choices) {
        QPushButton* option =
            _buildPaymentOption(choice.method, choice.label, choice.icon, choice.colour);
        const QString method = choice.method;
        connect(option, &QPushButton::clicked, dialog, [dialog, method] { dialog->close(method); });
        column->addWidget(option);
    }
    dialog->setContent(content);

    const QVariant chosen = co_await dialog->exec();
    // Checked before the choice is looked at: without the sheet there is no bill to close from
    // here.
    if (!self || !self->_isShown()) co_return;
    // Dismissed: no method, nothing happens.
    if (!chosen.isValid() || chosen.toString().isEmpty()) co_return;
    const QString method = chosen.toString();
    co_await self->_closeBillWithPayment(method);
}

// Closes the bill, prints the receipt if a fiscal service is set to do so, reports the receipt's
// number and dismisses the sheet. The steps depend on each other, so they run one after the other.
QCoro::Task<void> OrderDetailModal::_closeBillWithPayment(QString method) {
    QPointer<OrderDetailModal> self(this);
    _setBusy(true);
    // Everything the closing needs is copied now: once the bill is closed the receipt is
    // printed and its number reported even if the sheet has been dismissed meanwhile.
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = ApiConstants::cashClose(_orderId());
    // The receipt lists the lines as the sheet shows them after its last refresh, which is
    // what the backend holds, not the lines the order had when the sheet opened.
    Json receiptOrder = m_order;
    // m_order still has the lines from the opening of the sheet, so they are replaced in the copy.
    // An item added since then appears on the receipt this way.
    receiptOrder["items"] = _items;

    // Tells later whether printing was tried. It decides between the receipt's own message and the
    // general one, so that the user sees one of them and not both.
    bool printApplied = false;
    FiscalResult printed;
    std::exception_ptr failure;
    try {
        // At this point there is no receipt yet, so the number and the printing result are left
        // out.
        const Json body = CashCloseRequest{method, std::nullopt, std::nullopt}.toJson();
        // The bill is closed before anything is printed. If the backend refuses, the exception
        // skips the printing, and no receipt exists for a bill that is still open.
        co_await api->post(path, body);
        const std::shared_ptr<FiscalService> fiscal =
            getIt.isRegistered<FiscalService>() ? getIt.get<FiscalService>() : nullptr;
        // Without a registered service, or with automatic printing off, the bill is closed just
        // the same and no receipt is attempted.
        if (fiscal && fiscal->isAvailable() && fiscal->config().autoPrint) {
            printApplied = true;
            const FiscalReceiptData data =
                FiscalReceiptData::fromOrder(receiptOrder, method, fiscal->config().kdvRate);
            printed = co_await fiscal->printReceipt(data);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The failure is shown only on a sheet that is still there; otherwise the coroutine just
        // ends.
        if (self && self->_isShown()) {
            self->_setBusy(false);
            self->_showError(describeFailure(failure));
        }
        co_return;
    }

    if (printApplied) {
        // A second request to the same path carries the number, which is known only after
        // printing. A receipt that succeeded without a number is not reported.
        if (printed.success && printed.fiscalReceiptNo) {
            const Json report =
                CashCloseRequest{method, printed.fiscalReceiptNo, QStringLiteral("success")}
                    .toJson();
            try {
                co_await api->post(path, report);
            } catch (...) {
                // The bill is closed; a lost report of its number changes nothing for the guest.
            }
        }
        // Printing and reporting do not need the sheet, but a message does, so this is asked only
        // now.
        if (self && self->_isShown()) {
            SnackBar bar;
            if (printed.success) {
                bar.text =
                    QStringLiteral("Fiş kesildi: ") + printed.fiscalReceiptNo.value_or(QString());
                bar.icon = QStringLiteral("receipt");
                bar.background = kTeal;
                bar.durationMs = 3000;
            } else {
                // A failed receipt does not reopen the bill: the sheet is dismissed below as after
                // a success. The message stays for 5 seconds instead of 3 so that it can be read.
                bar.text =
                    QStringLiteral("Fiş kesilemedi: ") + printed.errorMessage.value_or(QString());
                bar.icon = QStringLiteral("warning");
                bar.background = kReceiptFailureRed;
                bar.durationMs = 5000;
            }
            showSnackBar(self, bar);
        }
    }

    if (!self || !self->_isShown()) co_return;
    // Read before the callback runs, as the modal may not exist afterwards.
    const QString message = AppLocalizations::of(self)->orderUpdated();
    self->_closeSheet();
    self->_runOnUpdated();
    // After an attempt to print, the receipt's message has been shown already. The modal is
    // checked again because of the callback just before.
    if (!printApplied && self) {
        SnackBar bar;
        bar.text = message;
        bar.background = kTeal;
        showSnackBar(self, bar);
    }
}
