#include "features/admin/home/presentation/record_cards.h"

#include <QBoxLayout>
#include <QHash>
#include <QScrollArea>

#include <optional>

#include "features/admin/orders/presentation/order_card.h"
#include "features/admin/orders/presentation/order_detail_modal.h"
#include "ui/lazy_column.h"

RecordCards::RecordCards(QScrollArea* lazyIn, QBoxLayout* column, int insertAt, Build build)
    : m_scroll(lazyIn),
      m_column(column),
      m_insertAt(insertAt),
      m_build(std::move(build)),
      m_records(adminhome::sharedList(Json::array())) {}

RecordCards::~RecordCards() = default;

int RecordCards::builtCount() const {
    if (m_lazy) return m_lazy->builtCount();
    int built = 0;
    for (const QPointer<QWidget>& card : m_cards)
        if (card) ++built;
    return built;
}

QWidget* RecordCards::card(int index) const {
    return index >= 0 && size_t(index) < m_cards.size() ? m_cards[size_t(index)].data() : nullptr;
}

QWidget* RecordCards::make(size_t index) {
    ++m_made;
    QWidget* card = m_build(record(index));
    m_cards[index] = card;
    return card;
}

void RecordCards::show(adminhome::SharedList records, qsizetype limit) {
    if (!m_column) return;
    const size_t count =
        limit < 0 ? records->size() : qMin(records->size(), size_t(qMax<qsizetype>(0, limit)));
    // The common refresh changes nothing: the same records in the same places.
    if (m_records && count == m_cards.size() && m_records->size() >= count) {
        bool same = true;
        for (size_t i = 0; i < count && same; ++i) same = (*records)[i] == record(i);
        if (same) {
            // The records are the new list's from now on; the old one can go.
            m_records = std::move(records);
            return;
        }
    }

    // Cards exist for the top of the list, as far as the person has scrolled (and a screen
    // beyond); the rest are built as they scroll in. Of that top, a card whose record is
    // unchanged is kept. Records that came in on top make the top as much longer, so the
    // cards they push down are kept rather than made again.
    const size_t grown = !m_cards.empty() && count > m_cards.size() ? count - m_cards.size() : 0;
    const size_t shown = m_scroll ? qMin(size_t(builtCount()) + grown, count) : count;
    m_lazy.reset();
    const adminhome::SharedList previous = std::exchange(m_records, std::move(records));
    std::vector<QPointer<QWidget>> cards = std::exchange(m_cards, {});
    m_cards.resize(count);
    QMultiHash<qint64, size_t> byId;
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i]) byId.insert(json::integer((*previous)[i], "id").value_or(-1), i);
    std::vector<bool> kept(cards.size(), false);
    for (size_t n = 0; n < shown; ++n) {
        const qint64 id = json::integer(record(n), "id").value_or(-1);
        std::optional<size_t> match;
        for (auto it = byId.find(id); it != byId.end() && it.key() == id; ++it) {
            if (!kept[it.value()] && (*previous)[it.value()] == record(n)) {
                match = it.value();
                break;
            }
        }
        if (match) {
            kept[*match] = true;
            m_cards[n] = cards[*match];
        }
    }
    for (size_t i = 0; i < cards.size(); ++i)
        if (!kept[i] && cards[i]) {
            m_column->removeWidget(cards[i]);
            delete cards[i];
        }
    for (size_t n = 0; n < shown; ++n)
        if (!m_cards[n]) make(n);

    // Each card in its place, moving only those out of place; what follows the cards stays
    // after them.
    QWidget* previousCard = nullptr;
    for (size_t i = 0; i < shown; ++i) {
        QWidget* card = m_cards[i];
        QLayoutItem* item = m_column->itemAt(m_insertAt + int(i));
        if (!item || item->widget() != card) {
            m_column->removeWidget(card);
            m_column->insertWidget(m_insertAt + int(i), card);
        }
        if (!(card->isHidden() && card->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            card->show();
        // Tab walks the cards in their order, new ones among the kept.
        if (previousCard) QWidget::setTabOrder(previousCard, card);
        previousCard = card;
    }
    if (m_scroll)
        m_lazy = std::make_unique<LazyColumn>(
            m_scroll, m_column, m_insertAt, int(count), [this](int index) { return make(index); },
            int(shown));
}

QWidget* orderCard(QWidget* context, const Json& order, const std::function<void()>& changed,
                   QWidget* parent) {
    // The sheet opens with the record the card was made from, which stays the card's own:
    // a card outlives the lists of the refreshes that kept it.
    auto self = std::make_shared<QPointer<OrderCard>>();
    auto* card = new OrderCard(
        order,
        [context = QPointer<QWidget>(context), self, changed] {
            if (context && *self) OrderDetailModal::open(context, (*self)->order(), changed);
        },
        parent);
    *self = card;
    return card;
}
