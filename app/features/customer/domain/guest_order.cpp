#include "features/customer/domain/guest_order.h"

#include <QLoggingCategory>

#include "core/network/api_client.h"
#include "core/repositories/repositories.h"

Q_LOGGING_CATEGORY(lcGuestOrder, "davavi.guest")

QCoro::Task<GuestOrderOutcome> sendGuestOrder(std::shared_ptr<MenuRepository> repository,
                                              QString qrCode, Json items) {
    GuestOrderOutcome outcome;
    QCoro::Task<ChangeOutcome> sending = repository->createOrder(qrCode, std::move(items));
    const ChangeOutcome sent = co_await std::move(sending);
    switch (sent.kind()) {
        case ChangeOutcome::Kind::done:
            outcome.kind = GuestOrderOutcome::Kind::Sent;
            co_return outcome;
        case ChangeOutcome::Kind::refused:
            outcome.kind = GuestOrderOutcome::Kind::Refused;
            break;
        case ChangeOutcome::Kind::uncertain:
            // A 2xx whose order cannot be read, a lost answer, a cut one: the backend may
            // hold the order. The guest cannot read the restaurant's orders, so nothing is
            // re-read; the staff can.
            outcome.kind = GuestOrderOutcome::Kind::Uncertain;
            break;
    }
    outcome.failure = sent.description();
    qCWarning(lcGuestOrder).noquote() << QStringLiteral("the order of %1 %2: %3")
                                             .arg(qrCode,
                                                  outcome.kind == GuestOrderOutcome::Kind::Uncertain
                                                      ? QStringLiteral("may have been stored")
                                                      : QStringLiteral("was not stored"),
                                                  outcome.failure);
    co_return outcome;
}
