#include "features/admin/currency/domain/currency_price_rules.h"

#include <QRegularExpression>

#include <cmath>

#include "core/models/order_model.h"

namespace currencyrules {

QString writeAmount(double value, int decimals) {
    // The rounding of every amount the screens show and the receipt carries.
    return roundedAmountText(value, decimals);
}

FieldValue readField(const QString& text) {
    if (text.isEmpty()) return {};
    static const QRegularExpression number(
        QStringLiteral("\\A[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    const QString trimmed = text.trimmed();
    FieldValue unreadable{FieldValue::Kind::unreadable, 0};
    if (!number.match(trimmed).hasMatch()) return unreadable;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return unreadable;
    return {FieldValue::Kind::number, value};
}

bool cannotBeSaved(const QString& text) {
    const FieldValue value = readField(text);
    return value.kind == FieldValue::Kind::unreadable || (value.isNumber() && value.value < 0);
}

std::optional<double> roundToHalf(double value) {
    // std::round works on the real itself: no trip through a 64-bit integer, which would be
    // undefined for values beyond its range.
    const double result = std::round(value * 2) / 2;
    if (!std::isfinite(result)) return std::nullopt;
    return result;
}

std::optional<double> adjustByPercent(double value, double percent) {
    const double result = value * (percent / 100 + 1);
    if (!std::isfinite(result)) return std::nullopt;
    return result;
}

double relativeRate(const QHash<QString, double>& rates, const QString& defaultCode,
                    const QString& code) {
    const auto rateOf = [&rates](const QString& c) {
        const auto it = rates.constFind(c);
        return it != rates.constEnd() && *it > 0 && std::isfinite(*it) ? *it : 1.0;
    };
    // Two usable rates far apart can still divide past the range of a real; such a ratio is
    // as unusable as a missing rate.
    const double ratio = rateOf(defaultCode) / rateOf(code);
    return std::isfinite(ratio) ? ratio : 1.0;
}

}  // namespace currencyrules
