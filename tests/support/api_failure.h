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

}  // namespace testing
