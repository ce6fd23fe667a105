#include "features/customer/domain/guest_order.h"

#include <QLoggingCategory>

#include <exception>

#include "core/network/api_client.h"
#include "core/repositories/repositories.h"

Q_LOGGING_CATEGORY(lcGuestOrder, "davavi.guest")

QCoro::Task<GuestOrderOutcome> sendGuestOrder(std::shared_ptr<MenuRepository> repository,
                                              QString qrCode, Json items) {
    GuestOrderOutcome outcome;
    try {
        QCoro::Task<Json> sending = repository->createOrder(qrCode, std::move(items));
        co_await std::move(sending);
        outcome.kind = GuestOrderOutcome::Kind::Sent;
        co_return outcome;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        outcome.failure = describeFailure(failure);
        // A 2xx whose order cannot be read, a lost answer, a cut one: the backend may hold
        // the order. The guest cannot read the restaurant's orders, so nothing is re-read;
        // the staff can.
        outcome.kind = isUncertainOutcome(failure) ? GuestOrderOutcome::Kind::Uncertain
                                                   : GuestOrderOutcome::Kind::Refused;
    }
    qCWarning(lcGuestOrder).noquote() << QStringLiteral("the order of %1 %2: %3")
                                             .arg(qrCode,
                                                  outcome.kind == GuestOrderOutcome::Kind::Uncertain
                                                      ? QStringLiteral("may have been stored")
                                                      : QStringLiteral("was not stored"),
                                                  outcome.failure);
    co_return outcome;
}
