#pragma once

#include <QCoroTask>
#include <QString>

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/json/json.h"

class MenuRepository;

// What became of one sending of the guest's cart. There are three ends; what an end carries
// is reached only inside its own handler of match(), one handler per end in this order (as
// ChangeOutcome's, core/network/change_outcome.h):
//
// - sent: the backend answered with the stored order;
// - refused: the order is not in the kitchen: the backend refused it, or it never reached
//   the backend (no connection). Sending it again makes no second order;
// - uncertain: the order went out but its answer was lost or could not be read: it may be
//   in the kitchen. Sending it again may make a second order.
//
// The refused and uncertain handlers are given why it did not go through plainly, in the UI
// language (with the backend's own words for a refusal).
class [[nodiscard]] GuestOrderOutcome {
public:
    // The ends by name, for a match() that tells which one it was.
    enum class Kind { Sent, Refused, Uncertain };

    static GuestOrderOutcome sent();
    static GuestOrderOutcome refused(QString failure);
    static GuestOrderOutcome uncertain(QString failure);

    // Calls the handler of the end this is (onSent(), onRefused(failure),
    // onUncertain(failure)), and gives back what it gives back.
    template <class OnSent, class OnRefused, class OnUncertain>
    requires std::invocable<OnSent> && std::invocable<OnRefused, const QString&> &&
        std::invocable<OnUncertain, const QString&> &&
        std::same_as<std::invoke_result_t<OnRefused, const QString&>,
                     std::invoke_result_t<OnSent>> &&
        std::same_as<std::invoke_result_t<OnUncertain, const QString&>,
                     std::invoke_result_t<OnSent>>
    [[nodiscard]] decltype(auto) match(OnSent&& onSent, OnRefused&& onRefused,
                                       OnUncertain&& onUncertain) const {
        switch (m_kind) {
            case Kind::Sent:
                return std::forward<OnSent>(onSent)();
            case Kind::Refused:
                return std::forward<OnRefused>(onRefused)(std::as_const(m_failure));
            case Kind::Uncertain:
                break;
        }
        return std::forward<OnUncertain>(onUncertain)(std::as_const(m_failure));
    }

private:
    GuestOrderOutcome(Kind kind, QString failure) : m_kind(kind), m_failure(std::move(failure)) {}

    Kind m_kind;
    QString m_failure;
};

// Sends `items` (the cart's order items) as the order of the table behind `qrCode`, once.
// Never throws: every failure is in the outcome.
QCoro::Task<GuestOrderOutcome> sendGuestOrder(std::shared_ptr<MenuRepository> repository,
                                              QString qrCode, Json items);
