/*
 * Converts between typed or received values and the texts the menu screens show, and filters and
 * reorders their JSON lists. Both parsers share decimal(), which checks the form before
 * converting; the price texts share received(), so missing and null values look the same. Nothing
 * is kept between calls but the compiled patterns.
 */
#include "features/menu/domain/menu_rules.h"

#include <QRegularExpression>

#include <cmath>

#include "core/text/search_match.h"

namespace menurules {

namespace {

// Digits with at most one point; a sign only where a percentage may carry one.
std::optional<double> decimal(const QString& text, bool signAllowed) {
    static const QRegularExpression unsignedForm(QStringLiteral(R"(^\s*(\d+\.?\d*|\.\d+)\s*$)"));
    static const QRegularExpression signedForm(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"));
    if (!(signAllowed ? signedForm : unsignedForm).match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // A very long run of digits fits the pattern but overflows a double, so the result is checked
    // as well.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString received(const Json* value) {
    if (!value || value->is_null()) return QString();
    return json::asReceived(*value);
}

}  // namespace

std::optional<double> parsePrice(const QString& text) {
    return decimal(text, false);
}

QString priceFieldText(const Json& product) {
    return received(json::member(product, "price"));
}

QString priceText(const QString& symbol, const Json& product) {
    const Json* shown = json::member(product, "display_price");
    // A null "display_price" counts as missing. With no price either, the symbol stands alone.
    if (!shown || shown->is_null()) shown = json::member(product, "price");
    return symbol + received(shown);
}

Json filterProducts(const Json& products, const QString& query) {
    if (query.isEmpty() || !products.is_array())
        return products.is_array() ? products : Json::array();
    Json found = Json::array();
    for (const Json& product : products) {
        // A missing name is searched as an empty text, so the product can still be found by its
        // category.
        const QString name = json::string(product, "name").value_or(QString());
        const Json* category = json::objectMember(product, "category");
        const QString categoryName =
            category ? json::string(*category, "name").value_or(QString()) : QString();
        if (search::contains(name, query) || search::contains(categoryName, query))
            found.push_back(product);
    }
    return found;
}

bool hasId(const Json& record) {
    const Json* id = json::member(record, "id");
    return id && !id->is_null();
}

void moveRecord(Json& list, int oldIndex, int target) {
    if (!list.is_array()) return;
    const int count = int(list.size());
    // A target equal to the count is valid: it means behind the last record.
    if (oldIndex < 0 || oldIndex >= count || target < 0 || target > count) return;
    // In [A, B, C], moving 0 to target 2 lowers it to 1; taking A out leaves [B, C], and inserting
    // at 1 gives [B, A, C].
    if (oldIndex < target) --target;
    Json record = list[size_t(oldIndex)];
    list.erase(list.begin() + oldIndex);
    list.insert(list.begin() + target, std::move(record));
}

QString bulkRateText(double percentage) {
    // Decimals are cut towards zero: 12.7 gives "+%12". A negative number brings its own minus,
    // behind the percent sign.
    const qint64 whole = qint64(std::trunc(percentage));
    if (percentage >= 0) return QStringLiteral("+%") + QString::number(whole);
    return QStringLiteral("%") + QString::number(whole);
}

QString percentText(double percentage) {
    return QString::number(percentage, 'f', 1);
}

QString percentLabel(double percentage) {
    return (percentage >= 0 ? QStringLiteral("+") : QString()) + percentText(percentage) +
           QStringLiteral("%");
}

std::optional<double> parsePercentage(const QString& text) {
    const std::optional<double> value = decimal(text, true);
    // "-50" and "100" pass, "100.5" does not.
    if (!value || *value < -50 || *value > 100) return std::nullopt;
    return value;
}

}  // namespace menurules
