/*
 * Counts running bill closings through Hold objects and lets a coroutine wait until the count is
 * zero.
 */
#include "core/services/closings_in_flight.h"

#include <QCoroSignal>

ClosingsInFlight& ClosingsInFlight::instance() {
    static ClosingsInFlight closings;
    return closings;
}

ClosingsInFlight::Hold::Hold() {
    ++instance().m_count;
}

ClosingsInFlight::Hold::~Hold() {
    ClosingsInFlight& closings = instance();
    // With two holds out, the count goes 2, 1, 0 and signals once.
    if (--closings.m_count == 0) emit closings.allEnded();
}

QCoro::Task<void> ClosingsInFlight::untilEnded(Waiter waiter) {
    ClosingsInFlight& closings = instance();
    if (!closings.any()) co_return;
    emit closings.waitBegan(waiter);
    while (closings.any()) co_await qCoro(&closings, &ClosingsInFlight::allEnded);
}
