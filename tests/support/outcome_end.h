#pragma once

#include <QString>

#include "core/network/change_outcome.h"

namespace testing {

// Which end a change came to, for a test's table of expected ends.
inline ChangeOutcome::Kind endOf(const ChangeOutcome& outcome) {
    return outcome.match([](const ApiResponse&) { return ChangeOutcome::Kind::done; },
                         [](const auto&) { return ChangeOutcome::Kind::refused; },
                         [](const auto&) { return ChangeOutcome::Kind::uncertain; });
}

// What users read of a change that was not done (a refusal's words, an uncertain end's
// text); empty when it was done.
inline QString wordsOf(const ChangeOutcome& outcome) {
    return outcome.match([](const ApiResponse&) { return QString(); },
                         [](const auto& refusal) { return refusal.description(); },
                         [](const auto& uncertain) { return uncertain.description(); });
}

// The debug log's detail of a change that was not done; empty when it was done.
inline QString detailOf(const ChangeOutcome& outcome) {
    return outcome.match([](const ApiResponse&) { return QString(); },
                         [](const auto& refusal) { return refusal.detail(); },
                         [](const auto& uncertain) { return uncertain.detail(); });
}

}  // namespace testing
