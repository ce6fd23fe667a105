// The menu as the administrator's menu management and the editor change it: categories and
// products created, changed, deleted and put in order, a product's availability flipped and
// the prices raised or lowered by a percentage. The lists themselves are the order routes'.

#include "devserver/menu_records.h"
#include "devserver/orders_logic.h"
#include "devserver/server.h"

#include <cmath>

namespace devserver {

namespace {

// Changes the menu records of the restaurant that the request belongs to. A handler looks its
// record up through ownRecord, gathers every problem with the input in one ValidationErrors and
// returns them before it writes to a record. After that it edits the stored Json in place, stamps
// it with touch and answers with the record as it now stands. Creating and updating a product
// share readProduct and applyProduct, and both reorder routes share reorder.
constexpr double kMinPercentage = -50;
// Both bounds are inclusive. -50 halves a price and 100 doubles it, so 8.00 can become 4.00 at the
// lowest and 16.00 at the highest in one call.
constexpr double kMaxPercentage = 100;

// A missing key, null, text and a fraction all give an empty result. Compared with a plain id, an
// empty result is unequal, so records without the key drop out of the filters below without a
// separate test.
std::optional<qint64> integerIn(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

// A path id that cannot be read is looked up as 0. The callers turn a null result into a 404, so a
// category of another restaurant looks the same as one that does not exist.
Json* ownCategory(DevServer& server, const Request& request) {
    return ownRecord(server.store(), "categories", restaurantOf(server, request),
                     request.intParam("id").value_or(0));
}

// The pointer leads to the stored record itself: updateProduct and toggleAvailability write
// through it, and touch is the only store step that follows.
Json* ownProduct(DevServer& server, const Request& request) {
    return ownRecord(server.store(), "products", restaurantOf(server, request),
                     request.intParam("id").value_or(0));
}

// Call this after the change and its touch, because the answer is built from the record as it is
// at that moment.
Response categoryAnswer(DevServer& server, const char* message, const Json& category,
                        int status = 200) {
    Json body = Json::object();
    body["message"] = message;
    body["category"] = menuCategoryJson(server.store(), category);
    return Response::json(body, status);
}

// As with categories, the record must already hold its new values here. The status is 200 unless
// the caller passes another, as creation does with 201.
Response productAnswer(DevServer& server, const char* message, const Json& product,
                       int status = 200) {
    Json body = Json::object();
    body["message"] = message;
    body["product"] = productJson(server.store(), product);
    return Response::json(body, status);
}

// ---- categories

// "icon": absent, null or a text. Answers whether the request was acceptable.
bool readIcon(const Request& request, std::optional<Json>& icon, ValidationErrors& errors) {
    // The outer optional tells whether there is something to store, the Json inside is the value
    // itself. updateCategory relies on that difference to keep an icon that was not mentioned.
    icon = menuOptionalText(request, "icon", errors);
    return !errors.has("icon");
}

Response createCategory(DevServer& server, const Request& request) {
    const qint64 restaurantId = restaurantOf(server, request);
    ValidationErrors errors;
    const auto name = menuName(request, errors);
    std::optional<Json> icon;
    readIcon(request, icon, errors);
    // Only a flag that was sent is read, so a category is active unless the request says
    // otherwise.
    std::optional<bool> active = true;
    if (request.has("is_active")) active = menuFlag(request, "is_active", errors);
    // The dereferences of name and active below depend on this return: their readers must add an
    // error whenever they hand back nothing.
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    Json record = Json::object();
    record["restaurant_id"] = restaurantId;
    record["name"] = toStd(*name);
    // Without an icon the key is still written, as null, so each category created here has it.
    record["icon"] = icon ? *icon : Json();
    record["is_active"] = *active;
    // A new category comes last, where the lists show it.
    record["sort_order"] = nextSortOrder(store, "categories", restaurantId);
    // The stamp has to be set before the insert, which moves the record away.
    touch(store, record);
    const qint64 id = store.insert("categories", std::move(record));
    // The local record is empty of use after the move, so the answer reads the stored one back by
    // its new id.
    return categoryAnswer(server, "Category created.", *store.find("categories", id), 201);
}

// Any of "name", "icon" and "is_active"; a key left out keeps what the category has, so the
// editor's switch and the administrator's rename do not undo each other.
Response updateCategory(DevServer& server, const Request& request) {
    Json* category = ownCategory(server, request);
    if (!category) return Response::notFound();
    ValidationErrors errors;
    std::optional<QString> name;
    if (request.has("name")) name = menuName(request, errors);
    std::optional<Json> icon;
    readIcon(request, icon, errors);
    std::optional<bool> active;
    if (request.has("is_active")) active = menuFlag(request, "is_active", errors);
    if (!errors.empty()) return errors.response();

    // Writing starts only after all three inputs were checked. A good name sent with a bad
    // "is_active" therefore leaves the name as it was.
    if (name) (*category)["name"] = toStd(*name);
    if (icon) (*category)["icon"] = *icon;
    if (active) (*category)["is_active"] = *active;
    touch(server.store(), *category);
    return categoryAnswer(server, "Category updated.", *category);
}

// The category goes with its products, as the confirmation tells the user.
Response deleteCategory(DevServer& server, const Request& request) {
    const Json* category = ownCategory(server, request);
    if (!category) return Response::notFound();
    // The id is copied out now because the category pointer must not be used once records are
    // being removed.
    const qint64 id = recordId(*category);
    DataStore& store = server.store();
    // The ids are collected first and the products removed in a second loop, since removing from
    // the collection while walking through it would upset the iteration.
    QList<qint64> products;
    for (const Json& product : store.collection("products")) {
        if (integerIn(product, "category_id") == id) products.append(recordId(product));
    }
    for (const qint64 productId : products) store.remove("products", productId);
    store.remove("categories", id);
    return Response::message(200, QStringLiteral("Category deleted."));
}

// {"<list>": [{"id", "sort_order"}, ...]}: every id must be one of the restaurant's records,
// or nothing is changed.
Response reorder(DevServer& server, const Request& request, const char* collection) {
    // The collection name does double duty: it is the key of the list in the body and the name of
    // the collection in the store.
    const qint64 restaurantId = restaurantOf(server, request);
    DataStore& store = server.store();
    ValidationErrors errors;
    const Json* list = request.input(collection);
    if (!list || !list->is_array()) {
        errors.add(
            collection,
            QStringLiteral("The %1 field must be a list.").arg(QString::fromLatin1(collection)));
        return errors.response();
    }
    QList<QPair<qint64, qint64>> positions;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& entry = list->at(i);
        // Errors carry the index of their entry, counted from 0: a bad id in the second category
        // is reported under "categories.1.id".
        const std::string field = std::string(collection) + "." + std::to_string(i);
        // An entry that is not an object leaves both values empty and is then reported as an
        // invalid id.
        const auto id = entry.is_object() ? integerIn(entry, "id") : std::nullopt;
        const auto position = entry.is_object() ? integerIn(entry, "sort_order") : std::nullopt;
        if (!id || !ownRecord(store, collection, restaurantId, *id)) {
            errors.add((field + ".id").c_str(), QStringLiteral("The selected id is invalid."));
            continue;
        }
        // Only the lower bound is checked. Gaps and equal positions are accepted and stored as
        // sent.
        if (!position || *position < 0) {
            errors.add((field + ".sort_order").c_str(),
                       QStringLiteral("The sort order must be an integer of at least 0."));
            continue;
        }
        positions.append({*id, *position});
    }
    // Up to here nothing was written. One bad entry refuses the whole list, so a menu is never
    // left half reordered.
    if (!errors.empty()) return errors.response();
    for (const auto& [id, position] : positions) {
        // The first pass found each id and nothing was removed since, so the lookup needs no null
        // test. An id sent twice ends with its last position: 5 at 1 and then 5 at 3 leaves 3.
        Json* record = store.find(collection, id);
        (*record)["sort_order"] = position;
        touch(store, *record);
    }
    return Response::message(200, QStringLiteral("Order updated."));
}

Response reorderCategories(DevServer& server, const Request& request) {
    return reorder(server, request, "categories");
}

// The categories of the products are not compared, so one list may hold products of several
// categories.
Response reorderProducts(DevServer& server, const Request& request) {
    return reorder(server, request, "products");
}

// ---- products

// The fields of a product form, each read only when sent.
struct ProductFields {
    // In this struct an empty optional means that applyProduct leaves the key of the record alone.
    std::optional<QString> name;
    std::optional<double> price;
    std::optional<qint64> categoryId;
    // The three texts hold Json rather than QString so that a null can be stored as a value, apart
    // from a text that was not sent.
    std::optional<Json> description;
    std::optional<Json> details;
    std::optional<Json> ingredients;
    std::optional<bool> available;
    // Set only when a file came with the form and storeUploadedPicture accepted it, so an update
    // without a photo keeps the old picture.
    std::optional<QString> image;
};

// A new product needs a name, a price and a category; a change needs only what it changes.
ProductFields readProduct(DevServer& server, const Request& request, bool creating,
                          ValidationErrors& errors) {
    const qint64 restaurantId = restaurantOf(server, request);
    ProductFields fields;
    // When creating, the reader runs even for a missing key, so that it can report the field as
    // required.
    if (creating || request.has("name")) fields.name = menuName(request, errors);
    if (creating || request.has("price")) fields.price = menuPrice(request, "price", errors);
    if (creating || request.has("category_id"))
        fields.categoryId = menuCategoryId(server, request, restaurantId, errors);
    // The optional texts are read without asking has() first, because an absent key comes back as
    // an empty optional.
    fields.description = menuOptionalText(request, "description", errors);
    fields.details = menuOptionalText(request, "details", errors);
    fields.ingredients = menuOptionalText(request, "ingredients", errors);
    if (request.has("is_available")) fields.available = menuFlag(request, "is_available", errors);
    // The picture is checked last, so a refused form stores no file.
    if (const FormPart* upload = request.file("image"); upload && errors.empty())
        fields.image = storeUploadedPicture(server.store(), *upload, "image", errors);
    // With errors present the fields may be incomplete. Callers must check errors before they pass
    // the result to applyProduct.
    return fields;
}

// Copies over just the fields that are set. The sort order is not among them, so a product moved
// to another category keeps its old position number.
void applyProduct(Json& product, const ProductFields& fields) {
    if (fields.categoryId) product["category_id"] = *fields.categoryId;
    if (fields.name) product["name"] = toStd(*fields.name);
    if (fields.description) product["description"] = *fields.description;
    if (fields.details) product["details"] = *fields.details;
    if (fields.ingredients) product["ingredients"] = *fields.ingredients;
    if (fields.price) product["price"] = *fields.price;
    if (fields.image) product["image"] = toStd(*fields.image);
    if (fields.available) product["is_available"] = *fields.available;
}

Response createProduct(DevServer& server, const Request& request) {
    const qint64 restaurantId = restaurantOf(server, request);
    ValidationErrors errors;
    const ProductFields fields = readProduct(server, request, true, errors);
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    Json record = Json::object();
    record["restaurant_id"] = restaurantId;
    // The record starts with a default for each key, so optional fields left out are still
    // present. The empty name, null category and zero price are only placeholders, as those three
    // fields are required here.
    record["category_id"] = nullptr;
    record["name"] = "";
    record["description"] = nullptr;
    record["details"] = nullptr;
    record["ingredients"] = nullptr;
    record["price"] = 0.0;
    record["image"] = nullptr;
    record["is_available"] = true;
    applyProduct(record, fields);
    // The position is counted within the chosen category, so this must wait until readProduct has
    // supplied the category id.
    record["sort_order"] = nextSortOrder(store, "products", restaurantId, fields.categoryId);
    touch(store, record);
    const qint64 id = store.insert("products", std::move(record));
    return productAnswer(server, "Product created.", *store.find("products", id), 201);
}

// PUT, or a form POST with "_method=PUT" when a photo comes along. Keys left out keep their
// values: the editor's form has no ingredients and must not wipe them.
Response updateProduct(DevServer& server, const Request& request) {
    Json* product = ownProduct(server, request);
    if (!product) return Response::notFound();
    ValidationErrors errors;
    const ProductFields fields = readProduct(server, request, false, errors);
    // A refused picture adds an error too, so the stored product changes only when the whole form
    // was accepted.
    if (!errors.empty()) return errors.response();
    applyProduct(*product, fields);
    touch(server.store(), *product);
    return productAnswer(server, "Product updated.", *product);
}

Response deleteProduct(DevServer& server, const Request& request) {
    const Json* product = ownProduct(server, request);
    if (!product) return Response::notFound();
    // Only the product record goes; the positions of its neighbours are not renumbered.
    server.store().remove("products", recordId(*product));
    return Response::message(200, QStringLiteral("Product deleted."));
}

// No body: the backend flips what it has, so the answer is the truth to show.
Response toggleAvailability(DevServer& server, const Request& request) {
    Json* product = ownProduct(server, request);
    if (!product) return Response::notFound();
    const auto it = product->find("is_available");
    // A missing or non-boolean flag counts as available, so the first toggle of such a product
    // stores false.
    const bool available = it == product->end() || !it->is_boolean() || it->get<bool>();
    (*product)["is_available"] = !available;
    touch(server.store(), *product);
    return productAnswer(server, "Availability updated.", *product);
}

// Reads a price kept as a number or as text: "12.50" gives 12.5. Text that is no number gives 0,
// as does any other type.
double currentPrice(const Json& product) {
    const auto it = product.find("price");
    if (it == product.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) return toQString(it->get<std::string>()).toDouble();
    return 0;
}

// {"percentage", "category_id"?}: every product of the restaurant, or of one category, gets
// its price changed by the percentage, rounded to cents.
Response bulkUpdatePrices(DevServer& server, const Request& request) {
    const qint64 restaurantId = restaurantOf(server, request);
    ValidationErrors errors;
    const Json* raw = request.input("percentage");
    std::optional<double> percentage;
    if (!raw || raw->is_null()) {
        errors.add("percentage", QStringLiteral("The percentage field is required."));
    } else if (!raw->is_number() || !std::isfinite(raw->get<double>())) {
        // A NaN is neither below the minimum nor above the maximum, so the range test alone would
        // let it through.
        errors.add("percentage", QStringLiteral("The percentage must be a number."));
    } else if (raw->get<double>() < kMinPercentage || raw->get<double>() > kMaxPercentage) {
        errors.add("percentage", QStringLiteral("The percentage must be between %1 and %2.")
                                     .arg(kMinPercentage)
                                     .arg(kMaxPercentage));
    } else {
        // This is the only place where the percentage is set; the other branches add an error,
        // which makes the dereference in the loop valid.
        percentage = raw->get<double>();
    }
    // Stays empty when "category_id" is absent or null, and then the change covers the whole
    // restaurant.
    std::optional<qint64> categoryId;
    if (const Json* category = request.input("category_id"); category && !category->is_null())
        categoryId = menuCategoryId(server, request, restaurantId, errors);
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    qint64 affected = 0;
    // The products are taken by reference, so the new price lands in the store directly.
    for (Json& product : store.collection("products")) {
        if (integerIn(product, "restaurant_id") != restaurantId) continue;
        if (categoryId && integerIn(product, "category_id") != categoryId) continue;
        // 9.99 at -15 percent gives 8.4915, which the next line turns into 849.15 cents, rounds to
        // 849 and stores as 8.49. The steps do not cancel out: 10.00 raised and then lowered by 10
        // percent ends at 9.90.
        const double changed = currentPrice(product) * (1 + *percentage / 100);
        // The price is stored as a number even if it was text before, and a negative one is lifted
        // to 0.
        product["price"] = std::max(0.0, std::round(changed * 100) / 100);
        touch(store, product);
        // Counts each product that matched, including those whose price came out the same.
        ++affected;
    }
    Json body = Json::object();
    body["message"] = toStd(QStringLiteral("Prices of %1 products updated.").arg(affected));
    body["affected_products"] = affected;
    return Response::json(body);
}

}  // namespace

// The name in "<id>" must stay as it is, because ownCategory and ownProduct ask for the parameter
// "id". The fixed paths such as "/products/reorder" are POST routes while a bare "/products/<id>"
// is bound to PUT and DELETE, so they do not compete.
void registerMenuAdminRoutes(DevServer& server) {
    server.post("/categories", createCategory);
    server.post("/categories/reorder", reorderCategories);
    server.put("/categories/<id>", updateCategory);
    server.del("/categories/<id>", deleteCategory);
    server.post("/products", createProduct);
    server.post("/products/reorder", reorderProducts);
    server.post("/products/bulk-update-prices", bulkUpdatePrices);
    server.put("/products/<id>", updateProduct);
    server.del("/products/<id>", deleteProduct);
    server.post("/products/<id>/toggle-availability", toggleAvailability);
}

}  // namespace devserver
