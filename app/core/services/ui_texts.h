#pragma once

#include <QString>

class AppLocalizations;

// The texts that code without a widget writes itself (the REST client's failures, the cash
// register link's), in the UI language the program shows: the UI-language service's once it
// is set up, Turkish (the default) before that.
namespace ui_texts {

// The canonical code of that language ("tr", "ar").
QString languageCode();
// Its tables; each language's are built once and kept.
const AppLocalizations& current();

}  // namespace ui_texts
