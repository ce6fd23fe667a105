/*
 * Turns order JSON from the backend into the data of a fiscal receipt, and the register's
 * configuration into JSON. fromReadableOrder() checks the order's shape and then hands over to
 * fromOrder(), which converts the lines one by one through fromOrderItem() and sums their totals.
 */
#include "core/services/fiscal_models.h"

#include "core/models/order_model.h"
#include "l10n/fixed_turkish.h"

Json FiscalConfig::toJson() const {
    Json j = Json::object();
    j["device_ip"] = json::toStd(deviceIp);
    j["device_port"] = devicePort;
    j["kdv_rate"] = kdvRate;
    j["auto_print"] = autoPrint;
    j["timeout_seconds"] = timeoutSeconds;
    return j;
}

FiscalReceiptItem FiscalReceiptItem::fromOrderItem(const Json& line, double vatRate) {
    const OrderItemModel model(line);
    FiscalReceiptItem item;
    item.quantity = model.quantity();
    item.unitPrice = model.unitPrice();
    // A line without a product keeps its own name; the receipt never prints an empty slot.
    item.name = model.productName().value_or(model.name().value_or(FIXED_TURKISH("Ürün")));
    // Not rounded here: 3 at 12.5 gives 37.5, and GMP3TLV::priceHundredths() makes the hundredths
    // when the receipt is encoded.
    item.lineTotal = double(item.quantity) * item.unitPrice;
    item.vatRate = vatRate;
    return item;
}

FiscalReceiptData FiscalReceiptData::fromOrder(const Json& order, const QString& paymentMethod,
                                               double vatRate) {
    FiscalReceiptData data;
    for (const Json& line : orderItems(order)) {
        data.items.append(FiscalReceiptItem::fromOrderItem(line, vatRate));
        // Summed from the receipt's own lines, not read from the order, so the amount paid matches
        // what is listed.
        data.totalAmount += data.items.last().lineTotal;
    }
    data.paymentMethod = paymentMethod;
    return data;
}

std::optional<FiscalReceiptData> FiscalReceiptData::fromReadableOrder(const Json& order,
                                                                      const QString& paymentMethod,
                                                                      double vatRate) {
    if (!order.is_object()) return std::nullopt;
    const auto items = order.find("items");
    if (items == order.end() || !items->is_array()) return std::nullopt;
    for (const Json& line : *items) {
        // One unreadable line rejects the whole order; leaving it out would charge too little.
        if (!line.is_object() || !readableQuantity(line)) return std::nullopt;
    }
    return fromOrder(order, paymentMethod, vatRate);
}

FiscalResult FiscalResult::ok(const QString& receiptNo) {
    return FiscalResult{true, receiptNo, std::nullopt};
}

FiscalResult FiscalResult::error(const QString& message) {
    return FiscalResult{false, std::nullopt, message};
}
