/*
 * Picks the currency code out of a settings answer, with a Turkish lira default.
 */
#include "features/menu/domain/menu_answers.h"

namespace menuanswers {

QString defaultCurrencyCode(const Json& settings) {
    json::requireObject(settings);
    return json::string(settings, "default_currency").value_or(QStringLiteral("TRY"));
}

}  // namespace menuanswers
