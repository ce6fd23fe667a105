#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

#include "core/network/api_client.h"

// One request of several that are awaited together: its answer or its failure. Each is
// started first and then all are waited for, so that a failure of one does not leave the
// others running unobserved.
struct Settled {
    std::optional<ApiResponse> response;
    std::exception_ptr failure;
};

QCoro::Task<Settled> settle(QCoro::Task<ApiResponse> request);
