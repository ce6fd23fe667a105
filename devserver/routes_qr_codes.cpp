// The restaurant's QR menus: the whole menu ("general") or a chosen set of menu categories
// ("category"), each with the public code that ends its menu address. Administrators only.

#include <QRegularExpression>

#include "devserver/orders_logic.h"
#include "devserver/server.h"

namespace devserver {

namespace {

// Counted in QString units (UTF-16), so a character outside the basic plane uses two of the 255.
constexpr int kMaxNameLength = 255;

// An unknown account, a missing role and a role that is not a string all count as no
// administrator, so adminOnly turns them away.
bool isAdmin(DevServer& server, const Request& request) {
    const Json* user = server.store().user(request.userId);
    if (!user) return false;
    // The type is tested before get, because get on a value that is not a string throws.
    const auto role = user->find("role");
    return role != user->end() && role->is_string() && role->get<std::string>() == "admin";
}

Response forbidden() {
    return Response::message(403, QStringLiteral("Only an administrator may manage QR menus."));
}

// The routes of this area answer 403 to every signed-in account but an administrator's.
Router::Handler adminOnly(Router::Handler handler) {
    // The handler is captured by value, since the returned function outlives this call. The role
    // is read from the store on each request, so a changed role counts from the next one. As the
    // check comes first, a non-administrator gets 403 even for an id that does not exist.
    return [handler](DevServer& server, const Request& request) {
        return isAdmin(server, request) ? handler(server, request) : forbidden();
    };
}

// The name as sent; blank or missing is rejected.
std::optional<QString> requiredName(const Request& request, ValidationErrors& errors) {
    const Json* value = request.input("name");
    // Blank text is tested together with missing and null, so "   " gets the "required" message
    // and not a complaint about its type.
    if (!value || value->is_null() ||
        (value->is_string() && toQString(value->get<std::string>()).trimmed().isEmpty())) {
        errors.add("name", QStringLiteral("The name field is required."));
        return std::nullopt;
    }
    if (!value->is_string()) {
        errors.add("name", QStringLiteral("The name must be a string."));
        return std::nullopt;
    }
    // Trimming comes before the length check, so surrounding spaces neither count towards the
    // limit nor reach the store.
    const QString name = toQString(value->get<std::string>()).trimmed();
    if (name.size() > kMaxNameLength) {
        errors.add(
            "name",
            QStringLiteral("The name may not be greater than %1 characters.").arg(kMaxNameLength));
        return std::nullopt;
    }
    return name;
}

// An empty result always comes with an entry in errors, as in requiredName. Callers may therefore
// dereference both once errors is empty.
std::optional<std::string> requiredType(const Request& request, ValidationErrors& errors) {
    const Json* value = request.input("type");
    if (!value || !value->is_string() ||
        (value->get<std::string>() != "general" && value->get<std::string>() != "category")) {
        errors.add("type", QStringLiteral("The selected type is invalid."));
        return std::nullopt;
    }
    return value->get<std::string>();
}

// "category_ids" of a category menu: a list (possibly empty) of the restaurant's own menu
// categories. A general menu keeps none, whatever was sent.
Json categoryIds(DevServer& server, const Request& request, qint64 restaurantId,
                 const std::string& type, ValidationErrors& errors) {
    Json ids = Json::array();
    // Switching a stored category menu to "general" therefore clears its list, because
    // updateQrCode writes this empty array over the old one.
    if (type != "category") return ids;
    const Json* value = request.input("category_ids");
    if (!value || value->is_null()) return ids;
    if (!value->is_array()) {
        errors.add("category_ids", QStringLiteral("The category ids must be an array."));
        return ids;
    }
    for (const Json& id : *value) {
        // The integer test must come first, since ownRecord needs a number. It also rejects ids
        // sent as text, such as "5".
        if (!id.is_number_integer() ||
            !ownRecord(server.store(), "categories", restaurantId, id.get<qint64>())) {
            errors.add("category_ids", QStringLiteral("The selected category id is invalid."));
            // Stops at the first bad id, so one message is reported however many are wrong. The
            // ids gathered so far are dropped, and the caller answers with the errors anyway.
            return Json::array();
        }
        // Repeats are dropped and the order of first appearance is kept: [7, 3, 7] is stored as
        // [7, 3].
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

// A code no other QR menu has: the name in lower-case ASCII letters and digits joined by
// "-", then a number when that is taken.
std::string uniqueCode(DataStore& store, const QString& name) {
    // The steps run in this order because the pattern below knows only lower-case ASCII. "Summer
    // Menu!" becomes "summer menu!", then "summer-menu-", and ends as "summer-menu".
    QString base = name.normalized(QString::NormalizationForm_KD).toLower();
    // The dotless i has no Unicode decomposition, so normalizing leaves it alone and the next
    // pattern would turn it into "-".
    base.replace(QStringLiteral("ı"), QStringLiteral("i"));
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    base.replace(QRegularExpression(QStringLiteral("^-+|-+$")), QString());
    // A name without a single usable character, such as "!!!", would otherwise give an empty code.
    if (base.isEmpty()) base = QStringLiteral("qr");
    QString code = base;
    // The search covers the QR menus of all restaurants, since the lookup is by code alone.
    // Numbering starts at 2: with "lunch" and "lunch-2" taken, the result is "lunch-3".
    for (int n = 2; store.findBy("qr_codes", "code", Json(toStd(code))); ++n)
        code = base + QLatin1Char('-') + QString::number(n);
    return toStd(code);
}

// A QR menu as the answers carry it: its chosen categories as {"id", "name"} records in the
// stored order (categories deleted since are left out), not as "category_ids".
Json qrCodeJson(DataStore& store, const Json& record) {
    // Works on a copy, so erasing the key leaves the stored record and its ids untouched.
    Json out = record;
    out.erase("category_ids");
    Json categories = Json::array();
    const qint64 restaurantId = record.value("restaurant_id", qint64(0));
    if (const auto ids = record.find("category_ids"); ids != record.end() && ids->is_array()) {
        for (const Json& id : *ids) {
            if (!id.is_number_integer()) continue;
            // Looked up within the record's own restaurant at answer time, so a renamed category
            // shows its current name. With ids [3, 7] and category 7 deleted, only the entry for 3
            // is sent.
            const Json* category = ownRecord(store, "categories", restaurantId, id.get<qint64>());
            if (!category) continue;
            Json entry = Json::object();
            entry["id"] = id;
            entry["name"] = category->value("name", std::string());
            categories.push_back(std::move(entry));
        }
    }
    out["categories"] = std::move(categories);
    return out;
}

// Shared by create and update, so both answer with the same shape as an item of the list; only
// create passes another status, 201.
Response qrAnswer(DataStore& store, const char* message, const Json& record, int status = 200) {
    Json body = Json::object();
    body["message"] = message;
    body["qr_code"] = qrCodeJson(store, record);
    return Response::json(body, status);
}

Response listQrCodes(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    Json list = Json::array();
    for (const Json& record : ownRecords(store, "qr_codes", restaurantOf(server, request)))
        list.push_back(qrCodeJson(store, record));
    Json body = Json::object();
    body["qr_codes"] = std::move(list);
    return Response::json(body);
}

// All fields are validated before anything is written, and their errors are gathered into one
// answer.
Response createQrCode(DevServer& server, const Request& request) {
    const qint64 restaurantId = restaurantOf(server, request);
    ValidationErrors errors;
    const auto name = requiredName(request, errors);
    const auto type = requiredType(request, errors);
    // Without a valid type there is no telling whether ids are needed. The null used then is never
    // stored, because requiredType has already added an error.
    const Json ids = type ? categoryIds(server, request, restaurantId, *type, errors) : Json();
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    Json record = Json::object();
    record["restaurant_id"] = restaurantId;
    record["name"] = toStd(*name);
    record["type"] = *type;
    // Derived from the name once, here. Nothing in updateQrCode touches it.
    record["code"] = uniqueCode(store, *name);
    record["table_id"] = nullptr;
    record["category_ids"] = ids;
    touch(store, record);
    // The record built here has no id; insert returns it, and the stored record is read back for
    // the answer.
    const qint64 id = store.insert("qr_codes", record);
    return qrAnswer(store, "QR menu created.", *store.find("qr_codes", id), 201);
}

// Changes the stored record in place through the pointer from ownRecord. The code stays as it was
// even when the name changes, so addresses already handed out keep working.
Response updateQrCode(DevServer& server, const Request& request) {
    const qint64 restaurantId = restaurantOf(server, request);
    DataStore& store = server.store();
    // A missing or unreadable id becomes 0 and goes through the same ownership lookup. Another
    // restaurant's menu is answered like one that does not exist.
    Json* record = ownRecord(store, "qr_codes", restaurantId, request.intParam("id").value_or(0));
    if (!record) return Response::notFound();
    ValidationErrors errors;
    const auto name = requiredName(request, errors);
    const auto type = requiredType(request, errors);
    const Json ids = type ? categoryIds(server, request, restaurantId, *type, errors) : Json();
    // This return must stay ahead of the assignments, so that a rejected update leaves the record
    // as it was.
    if (!errors.empty()) return errors.response();
    (*record)["name"] = toStd(*name);
    (*record)["type"] = *type;
    (*record)["category_ids"] = ids;
    touch(store, *record);
    return qrAnswer(store, "QR menu updated.", *record);
}

Response deleteQrCode(DevServer& server, const Request& request) {
    const qint64 id = request.intParam("id").value_or(0);
    DataStore& store = server.store();
    // remove takes only the id, so this check is what keeps one restaurant from deleting another's
    // menu.
    if (!ownRecord(store, "qr_codes", restaurantOf(server, request), id))
        return Response::notFound();
    store.remove("qr_codes", id);
    return Response::message(200, QStringLiteral("QR menu deleted."));
}

}  // namespace

// Each route is wrapped in adminOnly, because the handlers do not check the role themselves. A new
// route here needs the same wrapping.
void registerQrCodesRoutes(DevServer& server) {
    server.get("/qr-codes", adminOnly(listQrCodes));
    server.post("/qr-codes", adminOnly(createQrCode));
    server.put("/qr-codes/<id>", adminOnly(updateQrCode));
    server.del("/qr-codes/<id>", adminOnly(deleteQrCode));
}

}  // namespace devserver
