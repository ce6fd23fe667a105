#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "core/theme/look_colour.h"

// A small rounded label with a border: the status chips of the kitchen's cards and the
// status badges of the waiter's tables. Painted by hand, as a board shows hundreds of them.
class PillLabel : public QWidget {
    Q_OBJECT
public:
    explicit PillLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // An icon font name drawn before the text; empty for none.
    void setIcon(const QString& icon);
    QString icon() const { return m_icon; }
    // Drawn in the look shown at each paint: a change of the look re-colours the pill.
    void setColors(LookColour border, LookColour fill, LookColour foreground);
    QColor borderColor() const { return m_border.current(); }
    QColor fillColor() const { return m_fill.current(); }
    QColor foregroundColor() const { return m_foreground.current(); }
    void setPixelSize(int size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth() const;

    QString m_text;
    QString m_icon;
    LookColour m_border;
    LookColour m_fill;
    LookColour m_foreground;
    int m_pixelSize = 12;
};

// A card painted in one colour (a status tint over the page), with rounded corners, in the
// look shown at each paint. A card
// that opens something (setTappable) takes the keys of the kit's TapCard: Tab reaches it,
// Enter and Space report clicked(), the arrow keys move to the next card.
class TintedCard : public QWidget {
    Q_OBJECT
public:
    explicit TintedCard(QWidget* parent = nullptr);
    void setTint(LookColour tint);
    QColor tint() const { return m_tint.current(); }
    void setOutline(LookColour outline);
    void setTappable();

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    LookColour m_tint;
    LookColour m_outline;
    bool m_pressed = false;
    bool m_tappable = false;
};
