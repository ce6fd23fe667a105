#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/json/json.h"

// One QR menu as the list answer carries it: the whole menu ("general") or a chosen set of
// menu categories ("category"), with the public code that ends its menu address. It stays
// the backend's JSON map; this class only reads it with the screens' defaults.
class QrCodeModel {
public:
    static inline const QString typeGeneral = QStringLiteral("general");
    static inline const QString typeCategory = QStringLiteral("category");

    explicit QrCodeModel(Json map);

    const Json& json() const { return m_map; }

    std::optional<qint64> id() const;
    QString name() const;  // "" when missing
    // As sent; nullopt when missing (the form reads that as "general").
    std::optional<QString> type() const;
    // Anything but "general", a missing type included, is a category menu in the card.
    bool isGeneral() const;
    QString code() const;  // "" when missing
    // The entries of "categories" (maps with "id" and "name"); empty when missing.
    QList<Json> categories() const;
    // The integer "id" of each entry of "categories", in their order.
    QList<qint64> categoryIds() const;

    // "/qr-codes/7": update and deletion go to the QR menu's own path.
    static QString path(qint64 id);

    // The body the form sends: "name" as typed, "type", and "category_ids" only for a
    // category menu (an empty list included).
    static Json requestBody(const QString& name, const QString& type, const QList<qint64>& ids);

private:
    Json m_map;
};
