#pragma once

#include <QString>

// How every search of the app compares what was typed with a name: upper and lower case
// alike, in every language the same way. Turkish writes the dotted and the dotless i as two
// letters with their own capitals (İ/i, I/ı); people type them either way, so all four read
// as one letter here and "iskender" finds "İskender", "ISIK" finds "Işık".
namespace search {

// `text` as the search compares it.
QString folded(const QString& text);

// Whether `text` holds `query`, by the rule above. An empty query is held by every text; the
// query is not trimmed.
bool contains(const QString& text, const QString& query);

}  // namespace search
