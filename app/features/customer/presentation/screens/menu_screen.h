#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "features/customer/domain/guest_cart.h"

class BottomSheet;
class CartButton;
class CartSheet;
class LazyColumn;
class MenuHeader;
class MenuRepository;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

// What a guest sees after scanning a table's QR code: the public menu of that code by
// category and, when the restaurant takes orders from guests, a cart that is sent as an
// order for the table. The guest is not signed in.
class MenuScreen : public QWidget {
    Q_OBJECT
public:
    explicit MenuScreen(QString qrCode, QWidget* parent = nullptr);
    ~MenuScreen() override;

    const QString qrCode;

    QCoro::Task<void> _loadMenu();
    QWidget* _buildCategoryHeading(const Json& category, QWidget* parent);
    QWidget* _buildProductCard(const Json& product, QWidget* parent = nullptr);
    void _addToCart(const Json& product);
    double _cartTotal() const { return _cart.total(); }
    qint64 _cartItemCount() const { return _cart.itemCount(); }
    void _showCart();
    QCoro::Task<void> _submitOrder();

    const GuestCart& cart() const { return _cart; }
    bool isLoading() const { return _isLoading; }
    bool allowsOrders() const { return _allowOrders; }
    bool isSubmitting() const { return _isSubmitting; }
    // The cart sheet while it is open.
    BottomSheet* cartSheet() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void _rebuild();
    QWidget* _buildStatePages();
    QWidget* _buildMenuPage();
    QWidget* _buildCartSheet();
    void _updateCartButton();
    void _changeLine(int line, int delta);
    void _setSubmitting(bool submitting);
    void _place();
    void _followSnackBar();

    std::shared_ptr<MenuRepository> _repository;
    bool _isLoading = true;
    bool _loadFailed = false;
    std::optional<QString> _error;
    std::optional<QString> _restaurantName;
    std::optional<QString> _tableName;
    bool _allowOrders = false;
    Json _categories = Json::array();
    GuestCart _cart;
    // Guards the order button while an order is on its way, so one cart is sent once.
    bool _isSubmitting = false;

    QWidget* m_body = nullptr;
    MenuHeader* m_header = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_strip = nullptr;
    QLabel* m_errorText = nullptr;
    CartButton* m_cartButton = nullptr;
    // Held as a widget: the bar is compared while Qt tears it down, when it is no frame any more.
    QPointer<QWidget> m_snackBar;
    // The list's builder: a member, so it goes with the screen's own part, before the
    // widgets of the page it builds into.
    std::unique_ptr<LazyColumn> m_lazyColumn;
    QPointer<BottomSheet> _cartSheet;
    // What the open cart sheet shows; its lines and order button rest while an order is on
    // its way.
    QPointer<CartSheet> m_cartLines;
    // The add buttons of the cards, which rest while an order is on its way; a page that goes
    // takes its own with it.
    QList<QPointer<QToolButton>> m_cartControls;
};
