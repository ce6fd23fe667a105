#pragma once

#include <QString>
#include <Qt>

namespace bidi {

// `text` as a right-to-left screen must draw it: every left-to-right run inside it (an
// address, a code, an amount, "http://") kept whole between isolate marks, so that it reads
// in its own order and its slashes, colons and signs stay where they are written. Brackets
// and sentence marks at a run's ends belong to the text around it. In a left-to-right
// screen the text is left as it is.
QString isolateLeftToRightRuns(const QString& text, Qt::LayoutDirection direction);

}  // namespace bidi
