#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/json/json.h"
#include "core/network/change_outcome.h"
#include "core/services/closings_in_flight.h"
#include "features/admin/orders/domain/bill_closing.h"
#include "ui/bottom_sheet.h"

class ApiClient;
class FiscalService;
class QScrollArea;
class QVBoxLayout;

// The sheet in which the administrator looks at one order and acts on it: moves it through
// preparation, cancels it, changes its lines, adds products from the menu and closes the
// bill with an optional fiscal receipt. Every change goes to the backend at once; after
// each successful one the sheet runs onUpdated so that its opener reloads.
//
// The order handed over comes from a list that may be out of date (the kitchen moves
// orders on meanwhile): the sheet reads the order as it opens and acts on what it read. Its
// actions wait for that read; when it fails the sheet offers a retry instead of acting on
// the old copy. When the order read differs from the copy, the opener reloads, so that the
// card behind the sheet agrees with it.
//
// A bill is closed as the sheet shows it: when the order has changed meanwhile, nothing is
// closed and the sheet shows the bill as it now stands, to be closed again.
//
// The sheet may be dismissed at any moment. A request already sent still completes, its
// outcome is told on the window's messages and the opener reloads; a bill closing also goes
// on to its print and the report of the receipt's number.
class OrderDetailModal : public QWidget {
    Q_OBJECT
public:
    OrderDetailModal(Json order, std::function<void()> onUpdated, QWidget* parent = nullptr);
    ~OrderDetailModal() override;

    // Opens the sheet over the window of `context` and completes when it is closed.
    static QCoro::Task<void> show(QWidget* context, Json order, std::function<void()> onUpdated);
    // The same without waiting: the sheet's content, already shown.
    static OrderDetailModal* open(QWidget* context, Json order, std::function<void()> onUpdated);

    const Json& order() const { return m_order; }
    // The lines shown: those of the last refresh.
    const Json& items() const { return _items; }
    bool isBusy() const { return _isLoading; }
    bool isPickerMode() const { return _showProductPicker; }
    BottomSheet* sheet() const { return m_sheet; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct _StatusInfo {
        QString label;
        QColor color;
        QString icon;
    };

    _StatusInfo _getStatusInfo(const QString& status) const;
    QString _status() const;
    bool _isEditable() const;
    qint64 _orderId() const;
    // Still on screen: neither destroyed nor dismissed.
    bool _isShown() const;
    void _setBusy(bool busy);
    void _closeSheet();
    void _runOnUpdated();
    // Shows `bill` (an order read from the backend, "items" its lines) in place of the copy,
    // no longer busy.
    void _showBill(const Json& bill);
    void _showError(const QString& failure);

    // Sends one change of the order with the sheet busy and tells its outcome: a refusal
    // frees the sheet again (and, when the order moved on, shows it as it now is); an
    // uncertain end shows the order as it now is. True when the change went through and the
    // sheet is still shown.
    using Request = std::function<QCoro::Task<ChangeOutcome>()>;
    QCoro::Task<bool> _sendChange(Request send);
    QCoro::Task<void> _readOrder();
    QCoro::Task<void> _updateStatus(QString status);
    // Reads the order again, shows it and then `message` (as an error when `failure`); when
    // the order cannot be read, `ifNotRead` in its place, if given.
    QCoro::Task<void> _showOrderAfter(QString message, bool failure, QString ifNotRead = {});
    QCoro::Task<void> _incrementItem(Json line, qint64 quantity);
    QCoro::Task<void> _decrementItem(Json line, qint64 quantity);
    QCoro::Task<void> _changeLine(qint64 lineId, qint64 quantity);
    QCoro::Task<void> _refreshOrder();
    QCoro::Task<void> _loadProducts();
    QCoro::Task<void> _addProduct(Json product);
    qint64 _getItemQtyForProduct(qint64 productId) const;
    QCoro::Task<void> _showPaymentMethodDialog();
    QCoro::Task<void> _closeBillWithPayment(QString method);

    // What a bill closing needs once the sheet may be gone.
    struct ClosingContext {
        std::shared_ptr<ApiClient> api;
        std::shared_ptr<FiscalService> fiscal;
        QPointer<QWidget> host;
        std::function<void()> onUpdated;
        QString method;
        // Held while the closing talks to the backend or the register, or tells its end.
        std::shared_ptr<ClosingsInFlight::Hold> hold;
    };
    // Shows how the closing ended, on the sheet while `self` is shown, else on the window:
    // one handler for each end. Asks the cashier when the program cannot decide, and prints
    // on the answer.
    static QCoro::Task<void> _endClosing(QPointer<OrderDetailModal> self, ClosingContext context,
                                         BillClosing closing);

    void _rebuild();
    QWidget* _buildHeader();
    QWidget* _buildOrderContent();
    QWidget* _buildFooter();
    void _buildTabController();

    Json m_order;
    std::function<void()> m_onUpdated;
    std::shared_ptr<ApiClient> _apiClient;
    bool _isLoading = false;
    // Why the order could not be read as the sheet opened; the sheet then offers a retry in
    // place of its actions.
    std::optional<QString> _readFailure;
    // The payment method of this sheet's close whose answer was lost and whose re-read
    // failed: the bill may be closed, and the next closing asks before it prints.
    std::optional<QString> m_notKnownClose;
    Json _items = Json::array();
    Json _categories = Json::array();
    Json _products = Json::array();
    // The picker's tabs exist once categories have arrived (and there is at least one).
    bool _hasTabController = false;
    // What the last failed load of the picker's lists said; the picker shows it with a retry
    // while it has no lists.
    std::optional<QString> _productsFailure;
    int _selectedTab = 0;
    bool _showProductPicker = false;

    QPointer<BottomSheet> m_sheet;
    // Where the outcome of a bill closing is told, whatever became of the sheet.
    QPointer<QWidget> m_window;
    bool m_dismissed = false;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_body;
    int m_linesScroll = 0;
    QPointer<QScrollArea> m_linesArea;
};
