#pragma once

#include <QColor>
#include <QImage>

#include <utility>

namespace testing {

// Where a label's letters are drawn: the leftmost and the rightmost column of `image` with a
// pixel that `differs(pixel, background)` from its top-left corner, the background. A blank
// image gives {width, -1}.
template <typename Differs>
std::pair<int, int> inkColumns(const QImage& image, Differs differs) {
    const QColor background = image.pixelColor(0, 0);
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (differs(image.pixelColor(x, y), background)) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    return {left, right};
}

}  // namespace testing
