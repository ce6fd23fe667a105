#include "core/services/fiscal_service.h"

#include <QStringList>

#include <chrono>
#include <climits>
#include <optional>

#include "core/models/order_model.h"
#include "core/network/network_module.h"
#include "core/services/fiscal_texts.h"
#include "core/services/gmp3_protocol.h"
#include "core/services/ui_texts.h"
#include "core/storage/preferences.h"
#include "l10n/app_localizations.h"

namespace {

const QString kNoReply = fiscal_texts::noReply();
const QString kSocketFailure = fiscal_texts::socketFailure();

std::chrono::milliseconds secondsToWait(int seconds) {
    // QTimer counts in int milliseconds.
    const qint64 ms = qint64(qMax(0, seconds)) * 1000;
    return std::chrono::milliseconds(qMin<qint64>(ms, INT_MAX));
}

// The link's failure as the bill closing shows it: the platform's words for the common
// connection failures in the UI language, its own words for the rest.
QString registerFailure(const network_module::RegisterReply& reply) {
    using Socket = network_module::RegisterReply::Socket;
    const AppLocalizations& texts = ui_texts::current();
    switch (reply.socket) {
        case Socket::Refused:
            return kSocketFailure + texts.connectionRefused();
        case Socket::Reset:
            return kSocketFailure + texts.connectionResetByPeer();
        case Socket::HostNotFound:
            return kSocketFailure + texts.hostNotFound();
        case Socket::TimedOut:
            return kSocketFailure + texts.connectTimedOut();
        case Socket::None:
        case Socket::Other:
            break;
    }
    return reply.failure.value_or(QString());
}

}  // namespace

FiscalService::~FiscalService() = default;

GMP3FiscalDriver::GMP3FiscalDriver(FiscalConfig config) : m_config(std::move(config)) {}

bool GMP3FiscalDriver::isAvailable() const {
    return true;
}

FiscalConfig GMP3FiscalDriver::config() const {
    return m_config;
}

QCoro::Task<void> GMP3FiscalDriver::loadSavedConfig() {
    SharedPreferences* prefs = co_await SharedPreferences::getInstance();
    const std::optional<QString> saved = prefs->getString(configKey);
    if (saved) m_config = _decodeConfig(*saved);
}

FiscalConfig GMP3FiscalDriver::_decodeConfig(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('|'));
    const FiscalConfig defaults;
    if (parts.size() < 5) return defaults;
    FiscalConfig config;
    config.deviceIp = parts[0];
    bool ok = false;
    const int port = parts[1].toInt(&ok);
    config.devicePort = ok ? port : defaults.devicePort;
    config.kdvRate = parseDecimalText(parts[2]).value_or(defaults.kdvRate);
    config.autoPrint = parts[3] == QLatin1String("true");
    const int timeout = parts[4].toInt(&ok);
    config.timeoutSeconds = ok ? timeout : defaults.timeoutSeconds;
    return config;
}

QCoro::Task<FiscalResult> GMP3FiscalDriver::printReceipt(FiscalReceiptData data) {
    // The configuration is read once, so a receipt is printed with the settings it started with.
    const FiscalConfig config = m_config;
    const std::chrono::milliseconds timeout = secondsToWait(config.timeoutSeconds);

    if (config.devicePort < 1 || config.devicePort > 65535) {
        // Cut to 16 bits the port would name some other service on the device.
        co_return FiscalResult::error(kSocketFailure + QStringLiteral("invalid port ") +
                                      QString::number(config.devicePort));
    }

    const network_module::Functions* network = network_module::functions();
    if (!network)
        co_return FiscalResult::error(kSocketFailure + QStringLiteral("no network library"));
    // The request is built once the connection is up. The lambda is a named local, not a
    // temporary of the co_await (docs/architecture.md, "A temporary in a co_await
    // expression").
    std::function<QByteArray()> buildRequest = [data] {
        return GMP3Protocol::buildSaleReceipt(data);
    };
    auto talk = network->talkToRegister(config.deviceIp, quint16(config.devicePort), timeout,
                                        std::move(buildRequest), maxReplyBytes, kGMP3End);
    const network_module::RegisterReply reply = co_await std::move(talk);
    if (reply.failure) co_return FiscalResult::error(registerFailure(reply));
    if (reply.bytes.isEmpty()) co_return FiscalResult::error(kNoReply);
    co_return GMP3Protocol::parseResponse(reply.bytes);
}
