#pragma once

#include "core/json/answer_list.h"

// The lines of an order answer, which the backend sends wrapped as "order" or with its
// "items" at the top; no lines when neither holds any. Throws json::ShapeError when the
// answer is not an object or "items" is not a list, so a cut body never empties the sheet.
Json orderLinesFrom(const Json& answer);
