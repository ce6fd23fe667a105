#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/json/json.h"

// How to reach the cash register and what to put on its receipts. Nothing in the
// application writes it; a restaurant overrides the defaults with the "fiscal_config"
// preference.
struct FiscalConfig {
    QString deviceIp = QStringLiteral("192.168.1.100");
    int devicePort = 4443;
    double kdvRate = 10.0;    // VAT percentage of every line
    bool autoPrint = true;    // print whenever a bill is closed
    int timeoutSeconds = 10;  // for connecting and for each wait for reply data

    Json toJson() const;
    bool operator==(const FiscalConfig&) const = default;
};

struct FiscalReceiptItem {
    QString name;
    qint64 quantity = 1;
    double unitPrice = 0;
    double lineTotal = 0;
    double vatRate = 0;

    // One order line (an order-line map as the backend sends it) with the given VAT.
    static FiscalReceiptItem fromOrderItem(const Json& line, double vatRate);
    bool operator==(const FiscalReceiptItem&) const = default;
};

struct FiscalReceiptData {
    QList<FiscalReceiptItem> items;  // in the order of the order's lines
    double totalAmount = 0;
    QString paymentMethod;  // "cash", "card" or "other"

    static FiscalReceiptData fromOrder(const Json& order, const QString& paymentMethod,
                                       double vatRate);
    // The same for a bill that is to be charged, or nothing when the order cannot be read as
    // one: it is no object, its "items" is missing or no list, or a line is no object or has
    // a quantity that cannot be read. A receipt is never guessed from such an order.
    static std::optional<FiscalReceiptData> fromReadableOrder(const Json& order,
                                                              const QString& paymentMethod,
                                                              double vatRate);
};

struct FiscalResult {
    bool success = false;
    std::optional<QString> fiscalReceiptNo;
    std::optional<QString> errorMessage;

    static FiscalResult ok(const QString& receiptNo);
    static FiscalResult error(const QString& message);
    bool operator==(const FiscalResult&) const = default;
};
