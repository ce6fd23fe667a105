/*
 * Sends the cart's items through the repository and turns the three-way ChangeOutcome into a
 * GuestOrderOutcome. The stored order in a good answer is dropped; both failures are logged and
 * passed on as text. There is no retry here, so sending again is left to the caller.
 */
#include "features/customer/domain/guest_order.h"

#include <QLoggingCategory>

#include "core/network/api_client.h"
#include "core/repositories/repositories.h"

Q_LOGGING_CATEGORY(lcGuestOrder, "davavi.guest")

GuestOrderOutcome GuestOrderOutcome::sent() {
    // The text stays empty because match() hands none to the sent handler.
    return GuestOrderOutcome(Kind::Sent, QString());
}

GuestOrderOutcome GuestOrderOutcome::refused(QString failure) {
    return GuestOrderOutcome(Kind::Refused, std::move(failure));
}

GuestOrderOutcome GuestOrderOutcome::uncertain(QString failure) {
    return GuestOrderOutcome(Kind::Uncertain, std::move(failure));
}

// The parameters are taken by value so that they live in the coroutine and outlast the caller's
// own variables while the answer is awaited.
QCoro::Task<GuestOrderOutcome> sendGuestOrder(std::shared_ptr<MenuRepository> repository,
                                              QString qrCode, Json items) {
    QCoro::Task<ChangeOutcome> sending = repository->createOrder(qrCode, std::move(items));
    const ChangeOutcome sent = co_await std::move(sending);
    const auto logged = [&qrCode](const QString& what, const QString& failure) {
        qCWarning(lcGuestOrder).noquote()
            << QStringLiteral("the order of %1 %2: %3").arg(qrCode, what, failure);
    };
    // The last two handlers accept the same types, so only their order separates refused from
    // uncertain.
    GuestOrderOutcome outcome =
        sent.match([](const ApiResponse&) { return GuestOrderOutcome::sent(); },
                   [&logged](const auto& refusal) {
                       logged(QStringLiteral("was not stored"), refusal.description());
                       return GuestOrderOutcome::refused(refusal.description());
                   },
                   [&logged](const auto& uncertain) {
                       // A 2xx whose order cannot be read, a lost answer, a cut one: the
                       // backend may hold the order. The guest cannot read the
                       // restaurant's orders, so nothing is re-read; the staff can.
                       logged(QStringLiteral("may have been stored"), uncertain.description());
                       return GuestOrderOutcome::uncertain(uncertain.description());
                   });
    co_return outcome;
}
