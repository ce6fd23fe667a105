#include "core/text/search_match.h"

#include <QHash>

namespace search {

namespace {

// Enough for the names of a long menu; past it the table starts over.
constexpr qsizetype kFoldedKept = 8192;

}  // namespace

QString folded(const QString& text) {
    // A search goes through the same names at every keystroke, and composing and folding a
    // name costs far more than finding it again: each text is folded once.
    thread_local QHash<QString, QString> known;
    if (const auto found = known.constFind(text); found != known.constEnd()) return *found;
    // Composed first, so an I followed by a combining dot is the one letter İ.
    QString result = text.normalized(QString::NormalizationForm_C);
    for (QChar& c : result) {
        switch (c.unicode()) {
            case u'I':
            case 0x0130:  // İ
            case 0x0131:  // ı
                c = QLatin1Char('i');
                break;
            default:
                break;
        }
    }
    result = std::move(result).toCaseFolded();
    if (known.size() >= kFoldedKept) known.clear();
    known.insert(text, result);
    return result;
}

bool contains(const QString& text, const QString& query) {
    if (query.isEmpty()) return true;
    return folded(text).contains(folded(query));
}

}  // namespace search
