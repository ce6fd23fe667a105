/*
 * Reads orders and their lines from JSON maps, computes their totals, and formats amounts and
 * status words for display. The rules for defaults live in the free functions, which work on bare
 * maps; the model classes own a map and forward to them, so both routes give the same result. A
 * total runs from orderItems through lineTotal, which multiplies readQuantity by readUnitPrice,
 * and stays an unrounded double until one of the money formatters writes it. The request structs
 * at the end only build bodies and validate nothing.
 */
#include "core/models/order_model.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/theme/app_theme.h"
#include "l10n/fixed_turkish.h"

namespace {

const QString kCurrency = QStringLiteral("₺");

const Json& emptyList() {
    // Static so that orderItems can return a reference to it after the call ends; all orders
    // without a list share it.
    static const Json empty = Json::array();
    return empty;
}

QString plainNumber(double value, int decimals) {
    // Handled before roundedAmountText, which would write "nan" and "inf" instead of the words
    // parseDecimalText accepts.
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return roundedAmountText(value, decimals);
}

// The power of ten of a decimal text's leading digit ("120" is 2, "0.05" is -2, "1e-3" is
// -3), for a text of at least one digit that is not zero. Saturates far beyond any double.
qint64 decimalMagnitude(const std::string& text) {
    const size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    qint64 exponent = 0;
    if (e != std::string::npos) {
        size_t i = e + 1;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        // Capping at each digit keeps the product far inside qint64, however many exponent digits
        // the text has.
        for (; i < text.size(); ++i)
            exponent = std::min<qint64>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    // Without a point, find gives npos, the largest size_t, so min puts the point after the last
    // digit.
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    // A mantissa of zeros has no leading digit. Returning here also keeps the exponent from being
    // added to the smallest qint64, which could overflow.
    if (first == std::string::npos) return std::numeric_limits<qint64>::min();
    // "120" has point 3 and first 0, giving 2; "0.05" has point 1 and first 3, giving -2. A
    // leading minus shifts both positions alike and changes nothing.
    const qint64 magnitude = first < point ? qint64(point - first - 1) : -qint64(first - point);
    return magnitude + exponent;
}

}  // namespace

// The backend writes prices as numbers or as decimal texts ("12.50"). A price read as NaN or
// infinite cannot go on a receipt, which the receipt encoding reports.
std::optional<double> parseDecimalText(const QString& text) {
    // The special words are matched with exact case, so "nan" and "infinity" fall through to the
    // pattern and are refused.
    const QString t = text.trimmed();
    if (t == QLatin1String("NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (t == QLatin1String("Infinity") || t == QLatin1String("+Infinity"))
        return std::numeric_limits<double>::infinity();
    if (t == QLatin1String("-Infinity")) return -std::numeric_limits<double>::infinity();
    // Digits are needed on at least one side of the point: "5.", ".5" and "1e3" pass, while ".",
    // "12,50" and "12.50 TL" do not.
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(t).hasMatch()) return std::nullopt;
    std::string s = t.toStdString();
    // from_chars takes a leading minus but not a plus, so "+5" would fail without this.
    if (!s.empty() && s.front() == '+') s.erase(0, 1);
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond a double either way: too large is the infinity of its sign, too small is
        // the zero of its sign. The mantissa's own digits count as much as the exponent.
        const bool negative = s.front() == '-';
        const double sign = negative ? -1.0 : 1.0;
        // from_chars leaves value untouched when out of range, so the result is rebuilt from the
        // magnitude: "1e400" has 400 and becomes infinity, "-1e-400" has -400 and becomes negative
        // zero.
        return decimalMagnitude(s) > 0 ? sign * std::numeric_limits<double>::infinity()
                                       : sign * 0.0;
    }
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

QString roundedAmountText(double amount, int decimals) {
    // Qt's fixed-point writer works from the exact binary value and takes a tie away from
    // zero; scaling by a power of ten first would round the value before it is written.
    QString s = QString::number(amount, 'f', decimals);
    if (!std::isfinite(amount)) return s;
    // A small negative amount that rounds to nothing is nothing, not "-0".
    static const QRegularExpression negativeZero(QStringLiteral("^-0(\\.0*)?$"));
    // Matches only when all digits are zero: -0.001 at two places goes from "-0.00" to "0.00",
    // while "-0.50" keeps its sign.
    if (negativeZero.match(s).hasMatch()) s.remove(0, 1);
    return s;
}

bool isOpenStatus(const QString& status) {
    // Compared exactly, so a status in another letter case counts as an unknown word and leaves
    // the order open.
    return status != OrderStatus::closed && status != OrderStatus::cancelled;
}

QString orderStatusLabel(const QString& status) {
    if (status == OrderStatus::pending) return FIXED_TURKISH("Bekliyor");
    if (status == OrderStatus::confirmed) return FIXED_TURKISH("Onaylandı");
    if (status == OrderStatus::preparing) return FIXED_TURKISH("Hazırlanıyor");
    if (status == OrderStatus::ready) return FIXED_TURKISH("Hazır");
    if (status == OrderStatus::served) return FIXED_TURKISH("Servis Edildi");
    if (status == OrderStatus::closed) return FIXED_TURKISH("Tamamlandı");
    if (status == OrderStatus::cancelled) return FIXED_TURKISH("İptal");
    return status;
}

QColor orderStatusColor(const QString& status) {
    const ColourRoles& colours = AppTheme::colours();
    if (status == OrderStatus::pending) return colours.warning;
    if (status == OrderStatus::confirmed) return colours.info;
    if (status == OrderStatus::preparing) return colours.warningAmber;
    if (status == OrderStatus::ready) return colours.success;
    if (status == OrderStatus::cancelled) return colours.danger;
    // Served, closed and unknown words share this muted colour.
    return colours.mutedText;
}

double readUnitPrice(const Json* value) {
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) {
        const auto parsed = parseDecimalText(json::toQString(value->get_ref<const std::string&>()));
        // The default covers only text that does not parse. The text "NaN" does parse, so it
        // passes through and makes every total it enters NaN.
        return parsed.value_or(0);
    }
    return 0;
}

double readUnitPrice(const Json& object, const char* key) {
    return readUnitPrice(json::member(object, key));
}

std::optional<qint64> readableQuantity(const Json& line) {
    const Json* v = json::member(line, OrderItemModel::keyQuantity);
    // member treats null as missing, so "quantity": null also counts 1.
    if (!v) return 1;
    // Quantities are integers; a whole real (2.0) and a text of a whole number ("2") mean
    // the same count, as prices may come as texts too.
    double d = 0;
    // Must come before the integer test, which is also true for unsigned values. A count above the
    // qint64 range is held at its maximum instead of wrapping to a negative one.
    if (v->is_number_unsigned())
        return qint64(
            std::min<quint64>(v->get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    if (v->is_number_integer()) return v->get<qint64>();
    if (v->is_number_float()) {
        d = v->get<double>();
    } else if (v->is_string()) {
        const std::optional<double> parsed =
            parseDecimalText(json::toQString(v->get_ref<const std::string&>()));
        if (!parsed) return std::nullopt;
        d = *parsed;
    } else {
        return std::nullopt;
    }
    // The bound lies below 2^63, about 9.22e18, so the cast cannot overflow; infinity and NaN fail
    // the first test. "2" gives 2 and 2.5 gives nothing, while zero and negative whole numbers
    // pass unchanged.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18) return qint64(d);
    return std::nullopt;
}

qint64 readQuantity(const Json& line) {
    return readableQuantity(line).value_or(1);
}

QString formatMoney(double amount) {
    // 12.5 gives "₺13", and -0.4 gives "₺0" because the sign of a zero is dropped.
    return kCurrency + plainNumber(std::round(amount), 0);
}

QString formatMoneyTwoDecimals(double amount) {
    return kCurrency + plainNumber(amount, 2);
}

QString formatMoneyAsReceived(const Json& price) {
    // No rounding and no parsing: the text "12.50" gives "₺12.50" and the real 12.0 gives "₺12.0".
    return kCurrency + json::asReceived(price);
}

// --- OrderItemModel

OrderItemModel::OrderItemModel(Json map) : m_map(std::move(map)) {}

std::optional<qint64> OrderItemModel::id() const {
    return json::integer(m_map, keyId);
}

std::optional<qint64> OrderItemModel::productId() const {
    return json::integer(m_map, keyProductId);
}

const Json* OrderItemModel::product() const {
    // Points into this line's map, so it is valid only while the model lives.
    return json::objectMember(m_map, keyProduct);
}

std::optional<QString> OrderItemModel::productName() const {
    const Json* p = product();
    return p ? json::string(*p, "name") : std::nullopt;
}

std::optional<QString> OrderItemModel::name() const {
    return json::string(m_map, keyName);
}

qint64 OrderItemModel::quantity() const {
    return readQuantity(m_map);
}

double OrderItemModel::unitPrice() const {
    return readUnitPrice(m_map, keyUnitPrice);
}

double OrderItemModel::lineTotal() const {
    // The leading :: is needed because inside the class the plain name finds this method, which
    // takes no argument.
    return ::lineTotal(m_map);
}

std::optional<QString> OrderItemModel::status() const {
    return json::string(m_map, keyStatus);
}

std::optional<QString> OrderItemModel::notes() const {
    return json::string(m_map, keyNotes);
}

bool OrderItemModel::isDone() const {
    const auto s = status();
    // A line without a status is not done; unlike an order, it gets no default word.
    return s && (*s == OrderStatus::ready || *s == OrderStatus::served);
}

// --- OrderModel

OrderModel::OrderModel(Json map) : m_map(std::move(map)) {}

std::optional<qint64> OrderModel::id() const {
    return json::integer(m_map, keyId);
}

std::optional<qint64> OrderModel::tableId() const {
    return json::integer(m_map, keyTableId);
}

const Json* OrderModel::table() const {
    return json::objectMember(m_map, keyTable);
}

std::optional<QString> OrderModel::tableName() const {
    // Empty both when there is no table map and when the map has no text "name", so callers cannot
    // tell the two apart.
    const Json* t = table();
    return t ? json::string(*t, "name") : std::nullopt;
}

std::optional<qint64> OrderModel::tableNumber() const {
    const Json* t = table();
    return t ? json::integer(*t, "number") : std::nullopt;
}

const Json* OrderModel::tableCategory() const {
    const Json* t = table();
    return t ? json::objectMember(*t, "category") : nullptr;
}

QString OrderModel::status() const {
    return orderStatus(m_map);
}

bool OrderModel::isOpen() const {
    return isOpenStatus(status());
}

QList<OrderItemModel> OrderModel::items() const {
    QList<OrderItemModel> lines;
    // Each line is copied into its own model, so the list outlives the order, at the price of a
    // full copy per call. itemCount and total read the map directly instead.
    for (const Json& line : orderItems(m_map)) lines.append(OrderItemModel(line));
    return lines;
}

int OrderModel::itemCount() const {
    return int(orderItems(m_map).size());
}

const Json* OrderModel::user() const {
    return json::objectMember(m_map, keyUser);
}

std::optional<QString> OrderModel::userName() const {
    const Json* u = user();
    return u ? json::string(*u, "name") : std::nullopt;
}

QString OrderModel::createdAt() const {
    return json::string(m_map, keyCreatedAt).value_or(QString());
}

QString OrderModel::updatedAt() const {
    return json::string(m_map, keyUpdatedAt).value_or(QString());
}

double OrderModel::total() const {
    return orderTotal(m_map);
}

// --- bare maps

const Json& orderItems(const Json& order) {
    // The reference points into the order when it has a list, so the order must outlive it; do not
    // pass a temporary and keep the result.
    const Json* v = json::member(order, OrderModel::keyItems);
    return v && v->is_array() ? *v : emptyList();
}

QString orderStatus(const Json& order) {
    // A missing, null or non-text status becomes "pending", so such an order counts as open.
    return json::string(order, OrderModel::keyStatus).value_or(OrderStatus::pending);
}

double lineTotal(const Json& line) {
    return double(readQuantity(line)) * readUnitPrice(line, OrderItemModel::keyUnitPrice);
}

double orderTotal(const Json& order) {
    // Lines of 2 at 10 and 1 at "5.50" add up to 25.5; an order without lines totals 0. Lines are
    // summed whatever their own status is.
    double total = 0;
    for (const Json& line : orderItems(order)) total += lineTotal(line);
    return total;
}

// --- request bodies

Json OrderStatusRequest::toJson() const {
    Json body = Json::object();
    body["status"] = json::toStd(status);
    return body;
}

Json OrderItemRequest::toJson() const {
    Json body = Json::object();
    // The number goes out as a JSON integer, with no check that it is positive.
    body["product_id"] = productId;
    body["quantity"] = quantity;
    return body;
}

Json OrderItemQuantityRequest::toJson() const {
    Json body = Json::object();
    body["quantity"] = quantity;
    return body;
}

Json CashCloseRequest::toJson() const {
    Json body = Json::object();
    body["payment_method"] = json::toStd(paymentMethod);
    // Unset receipt fields are left out rather than sent as null, so a close without them carries
    // only {"payment_method": "cash"}. A field set to an empty text is still sent.
    if (fiscalReceiptNo) body["fiscal_receipt_no"] = json::toStd(*fiscalReceiptNo);
    if (fiscalStatus) body["fiscal_status"] = json::toStd(*fiscalStatus);
    return body;
}
