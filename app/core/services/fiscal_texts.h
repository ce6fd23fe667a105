#pragma once

#include <QString>

// The cash register's failure texts, as the bill closing shows them. Shared by the driver and
// the network library's connection to the register.
namespace fiscal_texts {

inline QString noReply() {
    return QStringLiteral("Cihazdan yanıt alınamadı");
}
inline QString idleTimeout() {
    return QStringLiteral("Yazar kasa yanıt vermedi (zaman aşımı)");
}
// Followed by the connection's own words.
inline QString socketFailure() {
    return QStringLiteral("Yazar kasaya bağlanılamadı: ");
}
// Followed by what went wrong with the receipt.
inline QString otherFailure() {
    return QStringLiteral("Fiş kesme hatası: ");
}

}  // namespace fiscal_texts
