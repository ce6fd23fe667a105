#include "core/text/search_match.h"

namespace search {

QString folded(const QString& text) {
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
    return result.toCaseFolded();
}

bool contains(const QString& text, const QString& query) {
    if (query.isEmpty()) return true;
    return folded(text).contains(folded(query));
}

}  // namespace search
