#include "ui/bidi_text.h"

namespace {

constexpr QChar kIsolateLeftToRight(0x2066);
constexpr QChar kPopIsolate(0x2069);

bool rightToLeft(QChar c) {
    const QChar::Direction d = c.direction();
    return d == QChar::DirR || d == QChar::DirAL;
}

bool opensRun(QChar c) {
    return c.direction() == QChar::DirL || c.direction() == QChar::DirEN;
}

// Marks that close a sentence or a bracket of the surrounding text.
bool belongsOutside(QChar c) {
    return QStringView(u"()[]{}«»<>,.;:!?\u061F\u060C\u061B").contains(c);
}

}  // namespace

namespace bidi {

QString isolateLeftToRightRuns(const QString& text, Qt::LayoutDirection direction) {
    if (direction != Qt::RightToLeft) return text;
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        // A run is a word without right-to-left letters that has a left-to-right letter or a
        // digit in it.
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace() && !rightToLeft(text[end])) ++end;
        if (end == i) {
            out.append(text[i++]);
            continue;
        }
        qsizetype first = i;
        qsizetype last = end;
        while (first < last && belongsOutside(text[first])) ++first;
        while (last > first && belongsOutside(text[last - 1])) --last;
        bool strong = false;
        for (qsizetype k = first; k < last && !strong; ++k) strong = opensRun(text[k]);
        out.append(QStringView(text).mid(i, first - i));
        if (strong) out.append(kIsolateLeftToRight);
        out.append(QStringView(text).mid(first, last - first));
        if (strong) out.append(kPopIsolate);
        out.append(QStringView(text).mid(last, end - last));
        i = end;
    }
    return out;
}

}  // namespace bidi
