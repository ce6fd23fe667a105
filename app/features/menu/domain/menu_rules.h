#pragma once

#include <QString>

#include <optional>

#include "core/json/json.h"

// How the menu screens of the administrator and the editor read and write prices,
// percentages and the product search. No widgets: the screens only lay these texts out.
namespace menurules {

// A price typed into a product form, the editor's or menu management's: a finite decimal
// number without a sign, written with a point as the decimal separator ("45", "45.50",
// ".5"), surrounding spaces allowed. Anything else ("", "-5", "+5", "12,5", "NaN", "1e3",
// "abc") is no price, so it is never sent as one.
std::optional<double> parsePrice(const QString& text);

// The text a product form's price field starts with: "price" as received (an integer
// without decimals, a text unchanged); empty when missing or null.
QString priceFieldText(const Json& product);

// A product row's price: the currency symbol followed directly by "display_price", or by
// "price" when that is missing, as received.
QString priceText(const QString& symbol, const Json& product);

// The products whose name, or whose nested category's name, contains the query by the
// app's search rule (search::contains); an empty query keeps them all. The query is not
// trimmed.
Json filterProducts(const Json& products, const QString& query);

// Whether a record has an id (present and not null): one without has no place on the
// backend, so it is neither moved nor sent in an order.
bool hasId(const Json& record);

// Moves a record within a list as the reorderable lists report it: `target` counts the
// positions before the record was taken out, so a target past the old position is lowered
// by one. Out-of-range positions change nothing.
void moveRecord(Json& list, int oldIndex, int target);

// The bulk price screen's rate: "+%10" from 0 up, "%-20" below.
QString bulkRateText(double percentage);

// The bulk price dialog's percentage: one decimal ("10.0", "-12.5").
QString percentText(double percentage);
// The slider label of the dialog: "+10.0%" from 0 up, "-12.5%" below.
QString percentLabel(double percentage);
// A typed percentage of the dialog: a decimal number from -50 to 100, ends included.
std::optional<double> parsePercentage(const QString& text);

}  // namespace menurules
