#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The encrypted key-value store of the sign-in token. The values live in the operating
// system's secret store, reached through the secure-storage plug-in's channel.
class SecureStorage {
public:
    static constexpr const char* channel = "davavi/secure_storage";

    // Each operation throws engine::ChannelError when the plug-in fails or is missing.
    QCoro::Task<std::optional<QString>> read(QString key) const;
    QCoro::Task<void> write(QString key, QString value) const;
    QCoro::Task<void> delete_(QString key) const;
};
