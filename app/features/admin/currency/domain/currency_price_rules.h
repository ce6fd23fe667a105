#pragma once

#include <QHash>
#include <QString>

#include <optional>

// How the currency screens read and write amounts. No widgets: the screens only lay the
// texts out.
namespace currencyrules {

// An amount with exactly `decimals` decimals, taken from the real's exact value and rounded
// to the nearest, an exact half away from zero (0.125 -> "0.13", 2.675 -> "2.67", since
// 2.675 is a little less than that as a real).
QString writeAmount(double value, int decimals = 2);

// What a price field holds: nothing, something that is no usable number, or a number.
struct FieldValue {
    enum class Kind { empty, unreadable, number };
    Kind kind = Kind::empty;
    double value = 0;

    bool isEmpty() const { return kind == Kind::empty; }
    bool isNumber() const { return kind == Kind::number; }
    // The number, 0 when unreadable.
    double orZero() const { return isNumber() ? value : 0; }
};

// An empty text is empty; any other text is read as a decimal number with an optional sign,
// a point, an optional exponent and surrounding white space. A text that is not such a
// number (a decimal comma, a word) or whose value is not finite ("1e999") is unreadable.
FieldValue readField(const QString& text);

// Whether a price field's text holds what a save cannot store: an unreadable text or a
// number below 0. An empty field and 0 are no price and are simply not sent.
bool cannotBeSaved(const QString& text);

// To the nearest multiple of 0.5, an exact half away from zero; none when the result would
// not be finite.
std::optional<double> roundToHalf(double value);
// Raised or lowered by `percent` per cent; none when the result would not be finite.
std::optional<double> adjustByPercent(double value, double percent);

// What one unit of `defaultCode` is worth in `code`: the default's rate divided by the
// code's. A rate that is missing or not above 0 counts as 1, and so does a quotient that is
// not finite.
double relativeRate(const QHash<QString, double>& rates, const QString& defaultCode,
                    const QString& code);

}  // namespace currencyrules
