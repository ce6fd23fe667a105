// The network library's one entry point: the table of what it offers.
#include <QHostAddress>

#include "network/network_parts.h"

namespace {

bool isLoopbackAddress(const QString& host) {
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

const network_module::Functions kFunctions = {
    network_parts::createHttpSession,
    network_parts::createImageFetcher,
    network_parts::talkToRegister,
    isLoopbackAddress,
};

}  // namespace

extern "C" Q_DECL_EXPORT const network_module::Functions* app_network_functions() {
    return &kFunctions;
}
