/*
 * Puts test data straight into the devserver's store, so that a screen test can set up its
 * currencies, settings and saved prices before any request is made. A currency's rate is the worth
 * of one unit in TRY, which is why TRY itself has 1. Settings and prices are filed under
 * restaurant 1.
 */
#pragma once

// The currency data the screen tests start from: four currencies with rates, and the
// restaurant's settings as stored by the devserver.

#include <QStringList>

#include "devserver/server.h"

namespace settingstest {

inline void seedCurrencies(devserver::DataStore& store) {
    store.data()["currencies"] = devserver::Json::parse(R"([
        {"code":"TRY","symbol":"₺","name":"Türk Lirası","name_en":"Turkish Lira","flag":"🇹🇷","rate":1},
        {"code":"USD","symbol":"$","name":"Amerikan Doları","name_en":"US Dollar","flag":"🇺🇸","rate":32},
        {"code":"EUR","symbol":"€","name":"Euro","name_en":"Euro","flag":"🇪🇺","rate":36},
        {"code":"GBP","symbol":"£","name":"İngiliz Sterlini","name_en":"British Pound","flag":"🇬🇧","rate":40}])");
}

inline void storeSettings(devserver::DataStore& store, const QString& defaultCode,
                          const QStringList& enabled, bool both = true) {
    devserver::Json record = devserver::Json::object();
    record["restaurant_id"] = 1;
    record["default_currency"] = defaultCode.toStdString();
    record["enabled_currencies"] = devserver::Json::array();
    for (const QString& code : enabled) record["enabled_currencies"].push_back(code.toStdString());
    record["show_both_prices"] = both;
    // Cleared first, so that one settings record is left however often this is called. Records of
    // other restaurants go with it.
    store.collection("currency_settings").clear();
    store.insert("currency_settings", record);
}

// An earlier price for the same product and code is not looked for here.
inline void storePrice(devserver::DataStore& store, qint64 productId, const char* code,
                       double price) {
    devserver::Json record = devserver::Json::object();
    record["restaurant_id"] = 1;
    record["product_id"] = productId;
    record["currency_code"] = code;
    record["price"] = price;
    store.insert("product_currency_prices", record);
}

}  // namespace settingstest
