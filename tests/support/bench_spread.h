#pragma once

// What the benchmarks print for a figure: the median of its rounds and how far the rounds
// spread around it (the middle half of them, between the first and the third quartile), so
// that a reader sees whether two runs may be compared at all. A ratio is taken round by
// round (the two sizes of one round were measured one after the other) and its median
// printed, rather than the ratio of two medians taken at different moments.

#include <QList>
#include <QString>

#include <algorithm>

namespace bench {

struct Spread {
    double median = 0;
    double low = 0;   // the first quartile
    double high = 0;  // the third quartile
};

// The value below which `share` of the sorted `values` lie, between neighbouring samples.
inline double quantile(const QList<double>& sorted, double share) {
    if (sorted.isEmpty()) return 0;
    const double position = share * double(sorted.size() - 1);
    const auto below = qsizetype(position);
    if (below + 1 >= sorted.size()) return sorted.last();
    return sorted[below] + (position - double(below)) * (sorted[below + 1] - sorted[below]);
}

// The middle sample of `values` (the upper one of an even count), as the figures that print
// one number take it.
inline double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline Spread spreadOf(QList<double> values) {
    std::sort(values.begin(), values.end());
    return {quantile(values, 0.5), quantile(values, 0.25), quantile(values, 0.75)};
}

// Round by round, `over[i] / under[i]`.
inline QList<double> ratios(const QList<double>& over, const QList<double>& under) {
    QList<double> result;
    for (qsizetype i = 0; i < qMin(over.size(), under.size()); ++i)
        result << over[i] / qMax(under[i], 1e-6);
    return result;
}

// Every round of `total` with the median of `part` taken out, at least 0.01. The part (the
// fetch) is measured on its own: taking out its median rather than the same round's sample
// keeps its noise out of the figure.
inline QList<double> without(const QList<double>& total, const QList<double>& part) {
    const double typical = spreadOf(part).median;
    QList<double> result;
    for (double value : total) result << qMax(0.01, value - typical);
    return result;
}

// "1.04 (spread 0.98 to 1.10)".
inline QString text(const Spread& spread, int decimals = 2) {
    return QStringLiteral("%1 (spread %2 to %3)")
        .arg(spread.median, 0, 'f', decimals)
        .arg(spread.low, 0, 'f', decimals)
        .arg(spread.high, 0, 'f', decimals);
}

inline QString text(const QList<double>& values, int decimals = 2) {
    return text(spreadOf(values), decimals);
}

}  // namespace bench
