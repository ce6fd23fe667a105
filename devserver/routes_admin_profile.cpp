// The administrator's restaurant profile and logo, the day's report figures and the staff
// accounts. Only an administrator may call these routes.

#include "devserver/orders_logic.h"
#include "devserver/passwords.h"
#include "devserver/server.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

#include <map>

namespace devserver {

namespace {

// Compared with QString::size(), which counts UTF-16 units, so an emoji usually uses two of them.
constexpr int kMaxTextLength = 255;
const char* const kRoles[] = {"admin", "editor", "waiter", "kitchen"};

using Handler = Router::Handler;

// Wraps a route so that a signed-in account without the administrator's role gets 403.
Handler adminOnly(Handler handler) {
    // The role is read from the store on each request, so a role change takes effect without a new
    // sign-in. An account that no longer exists gets the same 403.
    return [handler = std::move(handler)](DevServer& server, const Request& request) {
        const Json* account = server.store().user(request.userId);
        const bool admin = account && account->value("role", Json()) == Json("admin");
        if (!admin)
            return Response::message(403, QStringLiteral("Only an administrator may do this."));
        return handler(server, request);
    };
}

// Points at the stored record itself, so updateRestaurant() changes the store by writing through
// it. Callers must answer 404 on nullptr.
Json* ownRestaurant(DevServer& server, const Request& request) {
    return server.store().restaurant(restaurantOf(server, request));
}

// A phone as the sign-in sends it: its digits, with "90" before a ten-digit Turkish mobile
// number.
QString normalisedPhone(const QString& typed) {
    // Spaces, brackets and a leading plus drop out: "(555) 000 11 22" becomes "5550001122", has
    // ten digits and starts with 5, so the result is "905550001122". Text without digits gives an
    // empty string, which the length check in staffInput() refuses.
    QString digits;
    for (const QChar c : typed) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    if (digits.size() == 10 && digits.startsWith(QLatin1Char('5')))
        return QStringLiteral("90") + digits;
    return digits;
}

// A text field that is optional unless `required`; records why it was refused.
std::optional<QString> textField(const Request& request, const char* field, bool required,
                                 ValidationErrors& errors) {
    const Json* value = request.input(field);
    const QString label = QString::fromLatin1(field).replace('_', ' ');
    // A null counts as not sent. For an optional field that gives nullopt without an error, which
    // updateRestaurant() takes as a wish to clear the field.
    if (!value || value->is_null()) {
        if (required) errors.add(field, QStringLiteral("The %1 field is required.").arg(label));
        return std::nullopt;
    }
    if (!value->is_string()) {
        errors.add(field, QStringLiteral("The %1 must be a string.").arg(label));
        return std::nullopt;
    }
    const QString text = toQString(value->get<std::string>());
    if (text.size() > kMaxTextLength) {
        errors.add(field, QStringLiteral("The %1 may not be greater than %2 characters.")
                              .arg(label)
                              .arg(kMaxTextLength));
        return std::nullopt;
    }
    return text;
}

// textField() lets a name of blanks through, since it only looks at presence, type and length, so
// blankness is checked here. The length limit applies before trimming.
std::optional<QString> requiredName(const Request& request, ValidationErrors& errors) {
    const auto name = textField(request, "name", true, errors);
    if (name && name->trimmed().isEmpty()) {
        errors.add("name", QStringLiteral("The name field is required."));
        return std::nullopt;
    }
    return name ? std::optional<QString>(name->trimmed()) : std::nullopt;
}

// ---- restaurant

// "allow_customer_orders": a JSON boolean, or in a form "1"/"0" (also "true"/"false").
std::optional<bool> allowField(const Request& request, ValidationErrors& errors) {
    const Json* value = request.input("allow_customer_orders");
    if (!value) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    // Form fields arrive as text, so the words are accepted only when the request has form parts.
    // In a JSON body "1" is refused like any other non-boolean, and so is null.
    if (value->is_string() && !request.parts.isEmpty()) {
        const std::string text = value->get<std::string>();
        if (text == "1" || text == "true") return true;
        if (text == "0" || text == "false") return false;
    }
    errors.add("allow_customer_orders",
               QStringLiteral("The allow customer orders field must be true or false."));
    return std::nullopt;
}

// Keys of `changes` replace those of `into`; nested objects merge the same way, so a
// settings change of one screen leaves the keys of another in place.
void mergeByKey(Json& into, const Json& changes) {
    // A record whose settings are missing or null starts from an empty object. With {"a": {"x": 1,
    // "y": 2}} stored, the change {"a": {"y": 3}} leaves x at 1 and sets y to 3. Arrays are
    // replaced whole, and a null is stored as null, it does not remove the key.
    if (!into.is_object()) into = Json::object();
    for (const auto& [key, value] : changes.items()) {
        if (value.is_object() && into.contains(key) && into[key].is_object())
            mergeByKey(into[key], value);
        else
            into[key] = value;
    }
}

Response restaurantAnswer(const char* message, const Json& restaurant) {
    // The empty settings object is filled in on a copy, so answering never alters the stored
    // record.
    Json out = restaurant;
    if (!out.contains("settings") || !out["settings"].is_object()) out["settings"] = Json::object();
    Json body = Json::object();
    if (message) body["message"] = message;
    body["restaurant"] = std::move(out);
    return Response::json(body);
}

Response showRestaurant(DevServer& server, const Request& request) {
    Json* restaurant = ownRestaurant(server, request);
    if (!restaurant) return Response::notFound();
    return restaurantAnswer(nullptr, *restaurant);
}

// A picture the store can serve: its bytes decode as an image.
std::optional<QByteArray> imageFormat(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    // A recognised format is not enough: read() has to decode the picture, so a file with only a
    // plausible header is refused.
    if (format.isEmpty() || reader.read().isNull()) return std::nullopt;
    return format;
}

// PUT "/restaurant" with JSON, and the form post "/restaurant?_method=PUT" that also
// carries a new logo: only the keys sent change.
Response updateRestaurant(DevServer& server, const Request& request) {
    Json* restaurant = ownRestaurant(server, request);
    if (!restaurant) return Response::notFound();

    // All fields are checked before the first write below, so a refused request leaves the record
    // and its logo file as they were, and the answer lists the failures together.
    ValidationErrors errors;
    std::optional<QString> name;
    if (request.has("name")) name = requiredName(request, errors);
    // Keeps three cases apart: no entry means the field was not sent and stays, an entry without a
    // value means it was sent as null, and an entry with text replaces the old one.
    std::map<std::string, std::optional<QString>> texts;
    for (const char* field : {"address", "phone", "email"}) {
        if (request.has(field)) texts[field] = textField(request, field, false, errors);
    }
    const std::optional<bool> allow = allowField(request, errors);
    // Here an explicit null is an error and not a way to clear the settings, because null is not
    // an object.
    const Json* settings = request.input("settings");
    if (settings && !settings->is_object())
        errors.add("settings", QStringLiteral("The settings must be an object."));
    const FormPart* logo = request.file("logo");
    std::optional<QByteArray> format;
    if (logo) {
        format = imageFormat(logo->data);
        if (!format) errors.add("logo", QStringLiteral("The logo must be an image."));
    } else if (request.has("logo")) {
        errors.add("logo", QStringLiteral("The logo must be an image."));
    }
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    if (name) (*restaurant)["name"] = toStd(*name);
    for (const auto& [field, value] : texts) {
        // A field sent empty or null clears it.
        (*restaurant)[field] = value && !value->isEmpty() ? Json(toStd(*value)) : Json();
    }
    if (allow) (*restaurant)["allow_customer_orders"] = *allow;
    if (settings) mergeByKey((*restaurant)["settings"], *settings);
    if (logo) {
        // The old path is read before the record is overwritten. The type check comes first
        // because value() with a string default throws when the stored logo is null, as it is for
        // a newly registered restaurant.
        const QString old = toQString(restaurant->value("logo", Json()).is_string()
                                          ? restaurant->value("logo", std::string())
                                          : std::string());
        // A new path for every upload, so no cache shows the old picture under it.
        const QString extension =
            format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(*format);
        // randomHex(6) adds twelve hex characters, so an upload of the same format still gets a
        // different path.
        const QString path = QStringLiteral("logos/restaurant-%1-%2.%3")
                                 .arg(recordId(*restaurant))
                                 .arg(QString::fromLatin1(randomHex(6)), extension);
        // The new file is stored first, then the record points to it, and only then is the old
        // file removed. In another order the record could name a file that is gone.
        store.putFile(path, logo->data, "image/" + *format);
        (*restaurant)["logo"] = toStd(path);
        if (!old.isEmpty()) store.removeFile(old);
    }
    touch(store, *restaurant);
    return restaurantAnswer("Restaurant updated.", *restaurant);
}

// ---- reports

bool isToday(const DataStore& store, const Json& record) {
    // A missing, non-text or unreadable stamp counts as not today, so a damaged record cannot stop
    // the report.
    const Json at = record.value("created_at", Json());
    if (!at.is_string()) return false;
    const QDateTime time =
        QDateTime::fromString(toQString(at.get<std::string>()), Qt::ISODateWithMs);
    // Both sides are turned to UTC before the dates are compared, so the day changes at midnight
    // UTC. A stamp of 23:30 at offset -02:00 is 01:30 UTC and belongs to the next day.
    return time.isValid() && time.toUTC().date() == store.now().toUTC().date();
}

double numberOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return toQString(value.get<std::string>()).toDouble();
    return 0;
}

// The sum of an order's lines that were not cancelled.
double orderTotal(const Json& order) {
    // A line without a quantity counts as one unit, and a line without a price adds nothing. Two
    // units at "12.50", one at "3.00" and a cancelled one at "5.00" make 28.
    double total = 0;
    const auto items = order.find("items");
    if (items == order.end() || !items->is_array()) return 0;
    for (const Json& line : *items) {
        if (line.value("status", Json()) == Json("cancelled")) continue;
        total +=
            numberOf(line.value("quantity", Json(1))) * numberOf(line.value("unit_price", Json()));
    }
    return total;
}

QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

// One pass over the orders fills both the restaurant's figures and the per-person ones. Revenue
// counts only closed orders, and an order belongs to the day it was created: one opened yesterday
// and closed today adds nothing to today's revenue.
Response dashboard(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    const qint64 restaurantId = restaurantOf(server, request);
    const Json orders = ownRecords(store, "orders", restaurantId);
    const Json tables = ownRecords(store, "tables", restaurantId);

    qint64 todayOrders = 0;
    qint64 activeOrders = 0;
    double todayRevenue = 0;
    struct Staff {
        qint64 today = 0;
        qint64 total = 0;
        double revenue = 0;
    };
    std::map<qint64, Staff> byUser;
    for (const Json& order : orders) {
        const std::string status = orderStatusOf(order);
        const bool today = isToday(store, order);
        if (today) ++todayOrders;
        if (isOpenOrderStatus(status)) ++activeOrders;
        const bool paid = status == "closed";
        if (today && paid) todayRevenue += orderTotal(order);
        // Orders without an integer user id still count in the restaurant's figures, but for no
        // member of staff.
        const Json user = order.value("user_id", Json());
        if (user.is_number_integer()) {
            Staff& staff = byUser[user.get<qint64>()];
            ++staff.total;
            if (today) ++staff.today;
            // Unlike todayRevenue, this sum is not limited to today; it goes out as
            // "total_revenue".
            if (paid) staff.revenue += orderTotal(order);
        }
    }

    Json occupied = Json::array();
    for (const Json& table : tables) {
        // Relies on the table's stored status and does not look at the orders, so the figure is
        // right only while order changes call syncTableStatus().
        if (table.value("status", Json()) == Json("occupied"))
            occupied.push_back(tableJson(store, table));
    }

    Json stats = Json::object();
    stats["today_orders"] = todayOrders;
    // Money as a decimal column answers it: a text with two decimals.
    stats["today_revenue"] = toStd(money(todayRevenue));
    stats["active_orders"] = activeOrders;
    stats["total_tables"] = qint64(tables.size());
    stats["occupied_tables"] = qint64(occupied.size());
    stats["total_categories"] = qint64(ownRecords(store, "categories", restaurantId).size());
    stats["total_products"] = qint64(ownRecords(store, "products", restaurantId).size());

    Json staffStats = Json::array();
    for (const Json& user : ownRecords(store, "users", restaurantId)) {
        // The lookup adds a zeroed entry for an account without orders, so each account of the
        // restaurant is listed. Figures collected for user ids that are not among these accounts
        // are left out of the list.
        const Staff staff = byUser[recordId(user)];
        Json entry = Json::object();
        entry["id"] = recordId(user);
        entry["name"] = user.value("name", Json());
        entry["role"] = user.value("role", Json());
        entry["today_orders"] = staff.today;
        entry["total_orders"] = staff.total;
        entry["total_revenue"] = toStd(money(staff.revenue));
        staffStats.push_back(std::move(entry));
    }

    Json body = Json::object();
    body["stats"] = std::move(stats);
    body["staff_stats"] = std::move(staffStats);
    body["occupied_tables_list"] = std::move(occupied);
    return Response::json(body);
}

// ---- staff

Json staffJson(const Json& user) {
    // Copies named keys only, so whatever else the record holds, such as the push token, stays out
    // of the answer. A new field must be added to this list before clients see it.
    Json out = Json::object();
    for (const char* key : {"id", "restaurant_id", "name", "email", "phone", "role", "is_active",
                            "created_at", "updated_at"}) {
        if (const auto it = user.find(key); it != user.end()) out[key] = *it;
    }
    // A record without the flag is shown as active, which agrees with how isActive() treats it at
    // sign-in.
    if (!out.contains("is_active")) out["is_active"] = true;
    return out;
}

// An id of another restaurant's account gives nullptr just like an unknown one, so both end in
// 404. A path id that is no number is looked up as 0.
Json* ownUser(DevServer& server, const Request& request) {
    return ownRecord(server.store(), "users", restaurantOf(server, request),
                     request.intParam("id").value_or(0));
}

// The staff fields of a create (all required) or an update (only those sent).
struct StaffInput {
    // An empty field means either not sent or refused, and only the error list tells which. The
    // values may be used only after errors was found empty; on a create all three are then
    // present.
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> role;
};

// ownId is the account being changed, or 0 on a create. It keeps an account from clashing with its
// own phone and lets it keep its present role.
StaffInput staffInput(DevServer& server, const Request& request, bool creating, qint64 ownId,
                      ValidationErrors& errors) {
    StaffInput input;
    if (creating || request.has("name")) input.name = requiredName(request, errors);
    if (creating || request.has("phone")) {
        // Required even on an update: the phone may be left out, but once sent it cannot be null.
        const auto typed = textField(request, "phone", true, errors);
        if (typed) {
            const QString phone = normalisedPhone(*typed);
            // The length is checked on the normalised digits, so punctuation does not count, and a
            // ten-digit mobile number is measured as twelve with its prefix.
            if (phone.size() < 10 || phone.size() > 15) {
                errors.add("phone", QStringLiteral("The phone format is invalid."));
            } else {
                // The search uses the normalised form, the same one that is stored below, so a
                // number typed with spaces is still found as a duplicate.
                const Json* holder = server.store().userByPhone(phone);
                if (holder && recordId(*holder) != ownId)
                    errors.add("phone", QStringLiteral("The phone has already been taken."));
                else
                    input.phone = phone;
            }
        }
    }
    if (creating || request.has("role")) {
        const auto role = textField(request, "role", true, errors);
        if (role) {
            // An account keeps a role it already has, even one outside the four.
            const Json* current = ownId ? server.store().user(ownId) : nullptr;
            // On a create there is no current account, so only the words in kRoles pass.
            bool known = current && current->value("role", Json()) == Json(toStd(*role));
            for (const char* word : kRoles) known = known || *role == QLatin1String(word);
            if (known)
                input.role = role;
            else
                errors.add("role", QStringLiteral("The selected role is invalid."));
        }
    }
    return input;
}

// Eight characters a person can read out and type: letters and digits without the look-alikes.
QString temporaryPassword() {
    static const QByteArray alphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    // randomHex(8) gives sixteen hex characters, decoded back to eight bytes, one for each
    // password character.
    const QByteArray random = QByteArray::fromHex(randomHex(8));
    QString password;
    // The alphabet has 31 characters, so a byte of 33 gives index 2, the letter c. The cast to
    // quint8 matters where char is signed: a byte above 127 would otherwise give a negative index.
    for (const char byte : random) password.append(QChar(alphabet[quint8(byte) % alphabet.size()]));
    return password;
}

Response listUsers(DevServer& server, const Request& request) {
    Json users = Json::array();
    for (const Json& user : ownRecords(server.store(), "users", restaurantOf(server, request)))
        users.push_back(staffJson(user));
    Json body = Json::object();
    body["users"] = std::move(users);
    return Response::json(body);
}

Response createUser(DevServer& server, const Request& request) {
    ValidationErrors errors;
    // With creating set, name, phone and role are all demanded, which is why they can be
    // dereferenced without a check after the error test.
    const StaffInput input = staffInput(server, request, true, 0, errors);
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    Json user = Json::object();
    user["restaurant_id"] = restaurantOf(server, request);
    user["name"] = toStd(*input.name);
    // Staff give no e-mail address, so one is built from the phone, in the same form as at
    // sign-up.
    user["email"] = toStd(*input.phone + QStringLiteral("@users.devserver.test"));
    user["phone"] = toStd(*input.phone);
    user["role"] = toStd(*input.role);
    user["is_active"] = true;
    touch(store, user);
    const QString password = temporaryPassword();
    const qint64 id = store.createUser(user, password);

    Json body = Json::object();
    body["message"] = "Staff member created.";
    // Read back from the store because the local record has no id; createUser() hands it out.
    body["user"] = staffJson(*store.user(id));
    // staffJson() carries no password, so it is added beside the account for the administrator to
    // pass on.
    body["temp_password"] = toStd(password);
    return Response::json(body, 201);
}

Response updateUser(DevServer& server, const Request& request) {
    Json* user = ownUser(server, request);
    if (!user) return Response::notFound();
    const qint64 id = recordId(*user);
    ValidationErrors errors;
    // Passing the account's own id lets a form that sends every field back unchanged succeed, as
    // the phone is then held by the same account.
    const StaffInput input = staffInput(server, request, false, id, errors);
    // Absent, null and false all mean no reset; any other non-boolean is refused before something
    // is written.
    const Json* reset = request.input("reset_password");
    if (reset && !reset->is_null() && !reset->is_boolean())
        errors.add("reset_password",
                   QStringLiteral("The reset password field must be true or false."));
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    if (input.name) (*user)["name"] = toStd(*input.name);
    if (input.phone) (*user)["phone"] = toStd(*input.phone);
    if (input.role) (*user)["role"] = toStd(*input.role);
    touch(store, *user);
    // Null passes the check above, so the type is tested again here, because get<bool>() throws on
    // a null.
    const bool resetting = reset && reset->is_boolean() && reset->get<bool>();
    if (resetting) {
        const QString password = temporaryPassword();
        store.setPassword(id, password);
        // The stand-in has no WhatsApp link: the new password goes to its console, where
        // the one-time codes go too.
        QTextStream(stdout) << "New password for " << toQString(user->value("phone", std::string()))
                            << ": " << password << Qt::endl;
    }
    Json body = Json::object();
    body["message"] =
        resetting ? "Staff member updated; new password sent." : "Staff member updated.";
    // The record is read again after setPassword(), so the pointer must stay valid across that
    // call.
    body["user"] = staffJson(*user);
    return Response::json(body);
}

Response deleteUser(DevServer& server, const Request& request) {
    const Json* user = ownUser(server, request);
    if (!user) return Response::notFound();
    // Copied out first, because the pointer must not be used once the record is removed.
    const qint64 id = recordId(*user);
    // The caller is an administrator and cannot be the one deleted, so deletions alone never leave
    // a restaurant without an administrator.
    if (id == request.userId)
        return Response::message(422, QStringLiteral("You cannot delete your own account."));
    server.store().remove("users", id);
    return Response::message(200, QStringLiteral("Staff member deleted."));
}

}  // namespace

// Each handler is wrapped in adminOnly() here and does not check the role itself, so a route added
// without the wrapper would be open to other roles.
void registerAdminProfileRoutes(DevServer& server) {
    server.get("/restaurant", adminOnly(showRestaurant));
    server.put("/restaurant", adminOnly(updateRestaurant));
    server.get("/restaurant/dashboard", adminOnly(dashboard));
    server.get("/users", adminOnly(listUsers));
    server.post("/users", adminOnly(createUser));
    server.put("/users/<id>", adminOnly(updateUser));
    server.del("/users/<id>", adminOnly(deleteUser));
}

}  // namespace devserver
