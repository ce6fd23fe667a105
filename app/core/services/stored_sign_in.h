#pragma once

#include <QCoroTask>

#include <memory>

class ApiClient;

// Forgets the sign-in kept on this device: the token (through the REST client, so it stops
// sending it), the role and the account. Each of the three is removed on its own, so one
// that cannot be reached does not keep the others; the call never fails.
QCoro::Task<void> forgetStoredSignIn(std::shared_ptr<ApiClient> api);
