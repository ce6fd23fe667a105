#pragma once

#include <QColor>

#include <QPointer>
#include <QWidget>
#include "core/theme/colour_roles.h"

class QLabel;
class QScrollArea;
class QToolButton;

// The tall coloured header of a settings page that shrinks to a bar as the page scrolls and
// then stays at the top. It lies over the top of the page's scroll area, whose content leaves
// room for it (contentTopSpace()); a pinned companion (a search bar) can ride under it.
// The back button is the page's way out.
class CollapsingHeader : public QWidget {
    Q_OBJECT
public:
    CollapsingHeader(QScrollArea* scroll, int expandedHeight, int collapsedHeight, QWidget* parent);

    void setTitle(const QString& title);
    // The gradient from one role to another (the look's primary and secondary without one).
    void setGradient(ColourRole from, ColourRole to);
    // What shows in the open header under the title bar (an icon, a badge); it fades out as
    // the header closes.
    void setExpandedContent(QWidget* content);
    // A widget held right under the header at every scroll position.
    void setPinnedBelow(QWidget* widget, int height);

    int contentTopSpace() const { return m_expanded + m_pinnedHeight; }
    QLabel* titleLabel() const { return m_title; }

Q_SIGNALS:
    void backClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QScrollArea> m_scroll;
    QPointer<QObject> m_watchedArea;
    QPointer<QObject> m_watchedViewport;
    int m_expanded;
    int m_collapsed;
    ColourRole m_from = nullptr;  // null: the look's own primary and secondary
    ColourRole m_to = nullptr;
    QToolButton* m_back;
    QLabel* m_title;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_pinned;
    int m_pinnedHeight = 0;
};
