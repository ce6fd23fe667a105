#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/json/json.h"
#include "features/admin/home/domain/admin_home_rules.h"

class LazyColumn;
class QBoxLayout;
class QScrollArea;

// The cards of one of the home's lists, in a column of a scroll area. A refresh hands in the
// new list: the card of every record that came back unchanged is kept, wherever the record
// moved, and cards are made only for records that are new or changed, so what the person was
// looking at stays where it was. With a scroll area the cards are built as they scroll in;
// without one every card is built at once.
//
// It watches the scroll area, so its owner destroys it before the scroll area goes (a member
// of the tab that holds the area).
class RecordCards {
public:
    // Makes the card of `record`, as a child of the column's widget.
    using Build = std::function<QWidget*(const Json& record)>;

    // The cards go into `column` from `insertAt` on; `lazyIn` null builds them all at once.
    RecordCards(QScrollArea* lazyIn, QBoxLayout* column, int insertAt, Build build);
    ~RecordCards();

    // Shows the first `limit` records of `records` (all of them when negative).
    void show(adminhome::SharedList records, qsizetype limit = -1);

    // How many records are shown and how many cards exist for them.
    int count() const { return int(m_cards.size()); }
    int builtCount() const;
    // Every card made so far, kept or gone: a refresh that changed nothing adds none.
    int cardsMade() const { return m_made; }
    QWidget* card(int index) const;

private:
    QWidget* make(size_t index);
    const Json& record(size_t index) const { return (*m_records)[index]; }

    QPointer<QScrollArea> m_scroll;
    QPointer<QBoxLayout> m_column;
    int m_insertAt;
    Build m_build;
    adminhome::SharedList m_records;
    // m_cards[i] shows record i; null while it has not scrolled in.
    std::vector<QPointer<QWidget>> m_cards;
    std::unique_ptr<LazyColumn> m_lazy;
    int m_made = 0;
};

// The card of an active or closed order on the home: a tap opens the order's sheet over
// `context`, with what the card shows, and a change made there runs `changed`.
QWidget* orderCard(QWidget* context, const Json& order, const std::function<void()>& changed,
                   QWidget* parent);
