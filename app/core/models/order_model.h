#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

#include "core/json/json.h"

// Orders and their lines stay the backend's JSON maps all the way to the screens; the
// classes below only read them, applying the defaults every screen agrees on, and hand the
// map itself on untouched (to the receipt, to a request, to the detail sheet).

// Status words, in their order of progress. "confirmed" and "closed" are only ever read:
// no screen sends them (an order reaches "closed" through bill closing).
namespace OrderStatus {
inline const QString pending = QStringLiteral("pending");
inline const QString confirmed = QStringLiteral("confirmed");
inline const QString preparing = QStringLiteral("preparing");
inline const QString ready = QStringLiteral("ready");
inline const QString served = QStringLiteral("served");
inline const QString closed = QStringLiteral("closed");
inline const QString cancelled = QStringLiteral("cancelled");
}  // namespace OrderStatus

// How the guest paid, as the bill closing sends it and the receipt carries it.
namespace PaymentMethod {
inline const QString cash = QStringLiteral("cash");
inline const QString card = QStringLiteral("card");
inline const QString other = QStringLiteral("other");
}  // namespace PaymentMethod

// An order stays open, editable and on the floor until its bill is closed or it is
// cancelled; an unknown word keeps it open.
bool isOpenStatus(const QString& status);

// The order card's and the kitchen's fixed Turkish label of a status word; an unlisted word
// is shown as it came.
QString orderStatusLabel(const QString& status);
QColor orderStatusColor(const QString& status);

// A price as the backend sends it: a number unchanged, a numeric text parsed, anything else
// (missing, null, unparsable text, another type) 0. Also reads a product's "price".
double readUnitPrice(const Json* value);
double readUnitPrice(const Json& object, const char* key);

// A decimal text as prices and settings are written: blanks around it, a sign, an exponent,
// and the words NaN and Infinity are accepted; anything else (a decimal comma, a unit, an
// empty text) is not a number.
std::optional<double> parseDecimalText(const QString& text);

// A finite amount to `decimals` places, "." as the point and no separators, rounded from its
// exact binary value with halves away from zero (2.675, held as 2.67499999..., gives
// "2.67"); an amount that rounds to nothing has no sign. The screen's decimals and the
// receipt's hundredths are both read from this text, so the register charges what was
// shown. A value that is not finite is written as Qt writes it ("inf", "nan").
QString roundedAmountText(double amount, int decimals);

// A line's quantity: 1 when missing; a whole number, also written as a real (2.0) or as a
// text ("2"). Empty when "quantity" holds anything else (a fraction, a word, a list): such a
// line cannot be counted, and what charges for it (the receipt) must not guess.
std::optional<qint64> readableQuantity(const Json& line);
// The same for the screens' counts and totals: a quantity that cannot be read counts 1.
qint64 readQuantity(const Json& line);

// Money in the restaurant's currency: "₺" and the amount rounded to a whole number, halves
// away from zero, no decimals and no thousands separator.
QString formatMoney(double amount);
// The guest cart's total and cart button: "₺" and two decimals by roundedAmountText.
QString formatMoneyTwoDecimals(double amount);
// "₺" followed by a price exactly as the backend wrote it.
QString formatMoneyAsReceived(const Json& price);

class OrderItemModel {
public:
    static constexpr const char* keyId = "id";
    static constexpr const char* keyProductId = "product_id";
    static constexpr const char* keyProduct = "product";
    static constexpr const char* keyName = "name";
    static constexpr const char* keyQuantity = "quantity";
    static constexpr const char* keyUnitPrice = "unit_price";
    static constexpr const char* keyStatus = "status";
    static constexpr const char* keyNotes = "notes";

    explicit OrderItemModel(Json map);

    const Json& json() const { return m_map; }

    std::optional<qint64> id() const;
    std::optional<qint64> productId() const;
    // The product map, or null when the line has none.
    const Json* product() const;
    // The product's "name"; the screens fall back to a localized word, the receipt to the
    // line's own name.
    std::optional<QString> productName() const;
    std::optional<QString> name() const;
    qint64 quantity() const;
    double unitPrice() const;
    double lineTotal() const;
    std::optional<QString> status() const;
    std::optional<QString> notes() const;
    // The kitchen counts a line as done once it is ready or served.
    bool isDone() const;

private:
    Json m_map;
};

class OrderModel {
public:
    static constexpr const char* keyId = "id";
    static constexpr const char* keyTableId = "table_id";
    static constexpr const char* keyTable = "table";
    static constexpr const char* keyStatus = "status";
    static constexpr const char* keyItems = "items";
    static constexpr const char* keyUser = "user";
    static constexpr const char* keyCreatedAt = "created_at";
    static constexpr const char* keyUpdatedAt = "updated_at";

    explicit OrderModel(Json map);

    const Json& json() const { return m_map; }

    // Required by every order path; absent only in a malformed answer.
    std::optional<qint64> id() const;
    std::optional<qint64> tableId() const;
    // The table map ("name", "number", "category"), or null: the screen's own fallback.
    const Json* table() const;
    std::optional<QString> tableName() const;
    std::optional<qint64> tableNumber() const;
    // The table's category map, or null when the table has none.
    const Json* tableCategory() const;
    // "pending" when missing.
    QString status() const;
    bool isOpen() const;
    // The lines in the order the backend sent them; none when "items" is missing.
    QList<OrderItemModel> items() const;
    // The number of lines (not of units).
    int itemCount() const;
    // The staff member recorded with the order, or null: no staff line.
    const Json* user() const;
    std::optional<QString> userName() const;
    // Empty when missing, so the kitchen's sort still has a key.
    QString createdAt() const;
    QString updatedAt() const;
    // Always computed from the lines; a total stored by the backend is never read.
    double total() const;

private:
    Json m_map;
};

// The same rules on a bare map, for screens that keep the lists as the backend sent them.
const Json& orderItems(const Json& order);  // an empty list when "items" is missing
QString orderStatus(const Json& order);
double lineTotal(const Json& line);
double orderTotal(const Json& order);

// Bodies of the order endpoints.
struct OrderStatusRequest {
    QString status;
    Json toJson() const;
};

struct OrderItemRequest {
    qint64 productId = 0;
    qint64 quantity = 1;  // staff screens always add one unit
    Json toJson() const;
};

// The new total quantity of a line.
struct OrderItemQuantityRequest {
    qint64 quantity = 1;
    Json toJson() const;
};

// A printed receipt's number is reported by a second close with the same method, the
// number and "success".
struct CashCloseRequest {
    QString paymentMethod;
    std::optional<QString> fiscalReceiptNo;
    std::optional<QString> fiscalStatus;
    Json toJson() const;
};
