/*
 * Reads a QR menu's fields out of its stored JSON map and builds the path and body for requests;
 * nothing is cached, so each getter looks its field up again, and categoryIds() builds on
 * categories().
 */
#include "core/models/qr_code_model.h"

QrCodeModel::QrCodeModel(Json map) : m_map(std::move(map)) {}

std::optional<qint64> QrCodeModel::id() const {
    return json::integer(m_map, "id");
}

QString QrCodeModel::name() const {
    return json::string(m_map, "name").value_or(QString());
}

std::optional<QString> QrCodeModel::type() const {
    return json::string(m_map, "type");
}

bool QrCodeModel::isGeneral() const {
    return type() == typeGeneral;
}

QString QrCodeModel::code() const {
    return json::string(m_map, "code").value_or(QString());
}

QList<Json> QrCodeModel::categories() const {
    QList<Json> list;
    const Json* value = json::member(m_map, "categories");
    // A value that is no array gives the same empty list as a missing one.
    if (!value || !value->is_array()) return list;
    for (const Json& entry : *value) {
        if (entry.is_object()) list.append(entry);
    }
    return list;
}

QList<qint64> QrCodeModel::categoryIds() const {
    QList<qint64> ids;
    for (const Json& entry : categories()) {
        // An entry without a readable id is skipped, so this list can be shorter than
        // categories().
        if (const auto id = json::integer(entry, "id")) ids.append(*id);
    }
    return ids;
}

QString QrCodeModel::path(qint64 id) {
    return QStringLiteral("/qr-codes/%1").arg(id);
}

Json QrCodeModel::requestBody(const QString& name, const QString& type, const QList<qint64>& ids) {
    Json body = Json::object();
    body["name"] = json::toStd(name);
    body["type"] = json::toStd(type);
    // For a type other than category, ids is ignored.
    if (type == typeCategory) {
        Json list = Json::array();
        for (const qint64 id : ids) list.push_back(id);
        body["category_ids"] = std::move(list);
    }
    return body;
}
