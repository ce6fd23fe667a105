#pragma once

#include <optional>

#include "await.h"
#include "core/network/api_client.h"

namespace testing {

// Runs a call and hands back its failure (or nullopt when it succeeded).
inline std::optional<ApiException> failureOf(QCoro::Task<ApiResponse> task) {
    try {
        await(std::move(task));
    } catch (const ApiException& e) {
        return e;
    }
    return std::nullopt;
}

// The end a change came to, as a word: "done", "refused" or "uncertain".
inline QString endWord(const ChangeOutcome& outcome) {
    return outcome.match([](const ApiResponse&) { return QStringLiteral("done"); },
                         [](const auto&) { return QStringLiteral("refused"); },
                         [](const auto&) { return QStringLiteral("uncertain"); });
}

}  // namespace testing
