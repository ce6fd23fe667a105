#pragma once

#include "ui/plain_label.h"

// A label for an emoji that a person typed, such as a category's icon: plain text like any
// PlainLabel, drawn once into a picture that every label showing the same emoji the same way
// shares. A colour emoji font keeps its glyphs as PNG images, and the text engine decodes them
// again each time it lays the text out, which is on every paint: a list of cards with icons
// spent more time drawing its emoji than the rest of its cards.
class EmojiLabel : public PlainLabel {
    Q_OBJECT
public:
    using PlainLabel::PlainLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
    // While the picture is drawn, the label's own painting goes into it.
    QPaintDevice* redirected(QPoint* offset) const override;
    QPainter* sharedPainter() const override;

private:
    QPixmap* m_picture = nullptr;
};
