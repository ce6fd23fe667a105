#pragma once

#include <QCoroTask>
#include <QString>

#include "core/services/fiscal_models.h"

// A fiscal printer as the bill closing sees it.
class FiscalService {
public:
    virtual ~FiscalService();

    virtual bool isAvailable() const = 0;
    virtual FiscalConfig config() const = 0;
    // Prints one receipt. Every failure is reported inside the result; the task itself
    // never throws.
    virtual QCoro::Task<FiscalResult> printReceipt(FiscalReceiptData data) = 0;
};

// The cash register on the restaurant's network, spoken to over TCP: one connection per
// receipt, the whole request in one write, the reply read until a frame's end or the
// device's close.
class GMP3FiscalDriver : public FiscalService {
public:
    static inline const QString configKey = QStringLiteral("fiscal_config");
    // A device that keeps sending is cut off here instead of holding the bill closing.
    static constexpr qsizetype maxReplyBytes = 64 * 1024;

    explicit GMP3FiscalDriver(FiscalConfig config);

    bool isAvailable() const override;
    FiscalConfig config() const override;
    QCoro::Task<FiscalResult> printReceipt(FiscalReceiptData data) override;

    // Replaces the configuration with the stored "fiscal_config", when there is one.
    QCoro::Task<void> loadSavedConfig();
    // address|port|VAT|auto-print|time-out; a text of fewer than five parts gives the
    // defaults as a whole.
    static FiscalConfig _decodeConfig(const QString& text);

private:
    FiscalConfig m_config;
};
