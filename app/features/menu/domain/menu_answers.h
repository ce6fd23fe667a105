#pragma once

#include <QString>

#include "core/json/answer_list.h"

// How the menu screens of the editor and the administrator read their answers. The lists
// are read with json::listFrom ("categories", "products"), which throws json::ShapeError
// for an answer it cannot read.
namespace menuanswers {

// "default_currency" of the currency settings; "TRY" when missing or not a text. Throws
// json::ShapeError when the answer is not an object (a cut body, a maintenance page).
QString defaultCurrencyCode(const Json& settings);

}  // namespace menuanswers
