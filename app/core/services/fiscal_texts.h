#pragma once

#include <QString>

#include "l10n/fixed_turkish.h"

// The cash register's failure texts, as the bill closing shows them. Shared by the driver and
// the network library's connection to the register.
namespace fiscal_texts {

inline QString noReply() {
    return FIXED_TURKISH("Cihazdan yanıt alınamadı");
}
inline QString idleTimeout() {
    return FIXED_TURKISH("Yazar kasa yanıt vermedi (zaman aşımı)");
}
// Followed by the connection's own words.
inline QString socketFailure() {
    return FIXED_TURKISH("Yazar kasaya bağlanılamadı: ");
}
// Followed by what went wrong with the receipt.
inline QString otherFailure() {
    return FIXED_TURKISH("Fiş kesme hatası: ");
}

}  // namespace fiscal_texts
