#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QBoxLayout;
class QScrollArea;
class QWidget;

// A long column of cards in a scroll area that builds only what is in view and a screen
// beyond it; the rest is built as it scrolls in, or as the keyboard reaches the last built
// card, so a list of thousands opens as fast as a list of ten. Items keep their order: item
// i is always built before item i + 1, into the column's layout from `insertAt` on.
//
// It watches the scroll area and the application's focus, so its owner destroys it before
// the scroll area goes (a member of the screen, reset before the list is replaced): nothing
// of it may run while the scroll area is being torn down.
class LazyColumn : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(int index)>;

    // `alreadyBuilt`: items 0 to alreadyBuilt - 1 stand in the column already (a list rebuilt
    // in place keeps what the user had scrolled through).
    LazyColumn(QScrollArea* scroll, QBoxLayout* column, int insertAt, int count, Builder build,
               int alreadyBuilt = 0);

    int count() const { return m_count; }
    int builtCount() const { return m_built; }
    // Builds everything up to and including `index` (a search, or a jump to an item).
    void ensureBuilt(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void settle();
    void onFocusChanged(QWidget* now);
    QWidget* builtItem(int index) const;
    int itemHeight(int index) const;

    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_viewport;
    QPointer<QBoxLayout> m_column;
    int m_insertAt;
    int m_count;
    int m_built = 0;
    // Estimated height of what is built, from the items' own size hints.
    int m_builtHeight = 0;
    Builder m_build;
    bool m_filling = false;
    bool m_settlePending = false;
};
