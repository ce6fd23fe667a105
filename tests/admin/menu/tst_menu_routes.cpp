// The stand-in backend's menu changes (categories, products, order, availability, bulk
// prices) and its template menus, as menu management and the editor use them.

#include "devserver/server.h"
#include "devserver/test_client.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include <memory>

using devserver::DevServer;
using devserver::Fault;
using devserver::Json;
using devserver::TestClient;

namespace {

QByteArray pictureBytes(const char* format) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A multipart/form-data body of text fields and at most one file part "image".
struct Form {
    // Must not occur inside any field or file sent, since a parser would end the part there.
    QByteArray boundary = "menuFormBoundary7f3a";
    QByteArray body;

    // Appends one part: the delimiter line, the header, a blank line, the value and a closing line
    // break. Returning the form itself lets calls be chained. Values are written as they are,
    // without escaping.
    Form& field(const QByteArray& name, const QByteArray& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                "\"\r\n\r\n" + value + "\r\n";
        return *this;
    }
    // Works like field() but adds a file name and a content type, both chosen by the caller, so a
    // test can make them disagree with the data. The data may hold any bytes, zero bytes included.
    Form& file(const QByteArray& fileName, const QByteArray& type, const QByteArray& data) {
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" + fileName +
                "\"\r\nContent-Type: " + type + "\r\n\r\n" + data + "\r\n";
        return *this;
    }
    // Adds the final delimiter, marked by two extra dashes, to a copy. The form itself stays open,
    // so more parts could still be added after this call.
    QByteArray finished() const { return body + "--" + boundary + "--\r\n"; }
    // The header has to name the same boundary that the parts were written with, or the body
    // cannot be split.
    QByteArray contentType() const { return "multipart/form-data; boundary=" + boundary; }
};

}  // namespace

class TestMenuRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> server;
    // Declared after the server, so it is destroyed before it. cleanup() keeps the same order.
    std::unique_ptr<TestClient> client;
    // Id of the other restaurant's category, set by init(). The data tables spell it out as 7,
    // because QtTest fills a table before init() has run for its rows.
    qint64 foreignCategory = 0;
    // Id of the other restaurant's product, written as 17 in the data tables for the same reason.
    qint64 foreignProduct = 0;

    // Returns a copy of the record, so a value read before a request does not change with the
    // store. A missing record gives a null Json, which the delete tests check with is_null().
    Json stored(const char* collection, qint64 id) {
        const Json* record = server->store().find(collection, id);
        return record ? *record : Json();
    }
    // Counts the records of every restaurant, the foreign one included, so tests compare the
    // difference before and after a request instead of a fixed total.
    int count(const char* collection) { return int(server->store().collection(collection).size()); }
    TestClient::Reply sendForm(const QString& path, const Form& form) {
        return client->send("POST", path, form.finished(), form.contentType());
    }

private Q_SLOTS:
    void init() {
        server = std::make_unique<DevServer>();
        // A result of 0 means that the server did not start. The check then ends init() before a
        // client is made.
        QVERIFY(server->start() != 0);
        client = std::make_unique<TestClient>(*server);
        client->setToken(server->store().issueToken(1));  // the seeded administrator
        // Another restaurant's menu, which the seeded staff must not touch.
        auto& store = server->store();
        // The two inserts below refer to restaurant 2 by number, so they depend on this record
        // getting that id.
        store.insert("restaurants", Json{{"name", "Öteki Lokanta"}, {"is_active", true}});
        // The returned id follows the six seeded categories, which makes it 7.
        foreignCategory =
            store.insert("categories", Json{{"restaurant_id", 2}, {"name", "Yabancı"}});
        // It follows the sixteen seeded products, which makes it 17. Its price of 10 is what
        // bulkPrices() expects to find unchanged.
        foreignProduct = store.insert("products", Json{{"restaurant_id", 2},
                                                       {"category_id", foreignCategory},
                                                       {"name", "Yabancı Ürün"},
                                                       {"price", 10}});
    }
    // The client goes first, so it never outlives the server it was made for.
    void cleanup() {
        client.reset();
        server.reset();
    }

    void staffOnly_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("new category") << QByteArray("POST") << "/categories";
        QTest::newRow("category") << QByteArray("PUT") << "/categories/1";
        QTest::newRow("delete category") << QByteArray("DELETE") << "/categories/1";
        QTest::newRow("category order") << QByteArray("POST") << "/categories/reorder";
        QTest::newRow("new product") << QByteArray("POST") << "/products";
        QTest::newRow("product") << QByteArray("PUT") << "/products/1";
        QTest::newRow("delete product") << QByteArray("DELETE") << "/products/1";
        QTest::newRow("product order") << QByteArray("POST") << "/products/reorder";
        QTest::newRow("toggle") << QByteArray("POST") << "/products/1/toggle-availability";
        QTest::newRow("bulk") << QByteArray("POST") << "/products/bulk-update-prices";
        QTest::newRow("templates") << QByteArray("GET") << "/templates/categories";
        QTest::newRow("copy category") << QByteArray("POST") << "/templates/categories/1/copy";
        QTest::newRow("copy product") << QByteArray("POST") << "/templates/products/1/copy";
    }
    // An empty token replaces the administrator's from init(). The same bare body goes to every
    // route, even where it would be refused as incomplete, as for a new category without a name.
    // The answer must still be 401, so the sign-in check has to come before the checks on the
    // body.
    void staffOnly() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        client->setToken(QString());
        const int products = count("products");
        QCOMPARE(client->send(method, path, "{}", "application/json").status, 401);
        QCOMPARE(count("products"), products);
    }

    // ---- categories

    void createCategoryComesLast() {
        // The blanks around the name are sent on purpose: the reply must hold the trimmed text.
        const auto reply = client->post("/categories", Json{{"name", " Çorbalar "}});
        QCOMPARE(reply.status, 201);
        const Json category = reply.json()["category"];
        QCOMPARE(category["name"], "Çorbalar");
        QCOMPARE(category["is_active"], true);
        // The store already holds seven categories, but the seventh belongs to the other
        // restaurant and must not push this one to position 7.
        QCOMPARE(category["sort_order"], 6);  // after the six seeded ones
        QCOMPARE(category["products_count"], 0);
        // The request names no restaurant, so the server has to take it from the signed-in user.
        QCOMPARE(stored("categories", category["id"].get<qint64>())["restaurant_id"], 1);
        const Json list = client->get("/categories").json()["categories"];
        QCOMPARE(list.back()["name"], "Çorbalar");
    }

    // Bad values give 422, while ids that the staff may not use give 404. A foreign category is
    // answered just like one that does not exist.
    void categoryRefusals_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("new without name")
            << QByteArray("POST") << "/categories" << QByteArray(R"({"icon":"🍲"})") << 422;
        // Two blanks count as no name, in line with the trimming that createCategoryComesLast()
        // expects.
        QTest::newRow("new with blank name") << QByteArray("POST") << "/categories"
                                             << QByteArray(R"({"name":"  ","icon":""})") << 422;
        // A change may leave the name out, but may not send it empty.
        QTest::newRow("blank rename") << QByteArray("PUT") << "/categories/1"
                                      << QByteArray(R"({"name":"","icon":""})") << 422;
        QTest::newRow("switch not a flag") << QByteArray("PUT") << "/categories/1"
                                           << QByteArray(R"({"is_active":"maybe"})") << 422;
        QTest::newRow("icon not a text")
            << QByteArray("PUT") << "/categories/1" << QByteArray(R"({"icon":5})") << 422;
        QTest::newRow("unknown") << QByteArray("PUT") << "/categories/999"
                                 << QByteArray(R"({"name":"X"})") << 404;
        QTest::newRow("another restaurant's")
            << QByteArray("PUT") << "/categories/7" << QByteArray(R"({"name":"X"})") << 404;
        QTest::newRow("delete another restaurant's")
            << QByteArray("DELETE") << "/categories/7" << QByteArray() << 404;
    }
    void categoryRefusals() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Ties the 7 in the table to the real foreign id. If the seed gained a category, this
        // would fail first, instead of the rows quietly testing an ordinary category.
        QCOMPARE(foreignCategory, 7);
        // Copies the whole list, so an added, removed or altered category would show up in the
        // comparison at the end.
        const Json before = server->store().data()["categories"];
        QCOMPARE(client->send(method, path, body, "application/json").status, status);
        QCOMPARE(server->store().data()["categories"], before);
    }

    // Each sender changes only what it sends: the editor's switch keeps the name, the
    // administrator's rename keeps the icon and the switch.
    void categoryUpdateKeepsLeftOutKeys_data() {
        // The last three columns are the full expected state after the change, not just the keys
        // that were sent.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("active");
        QTest::newRow("switch") << QByteArray(R"({"is_active":false})") << "Başlangıçlar"
                                << "🥗" << false;
        QTest::newRow("rename") << QByteArray(R"({"name":"Mezeler"})") << "Mezeler"
                                << "🥗" << true;
        QTest::newRow("name and icon")
            << QByteArray(R"({"name":"Mezeler","icon":"🫒"})") << "Mezeler"
            << "🫒" << true;
        // An empty change is accepted with 200 and alters nothing, although the same body would be
        // refused for a new category.
        QTest::newRow("nothing") << QByteArray("{}") << "Başlangıçlar"
                                 << "🥗" << true;
    }
    void categoryUpdateKeepsLeftOutKeys() {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(bool, active);
        const auto reply = client->send("PUT", "/categories/1", body, "application/json");
        QCOMPARE(reply.status, 200);
        const Json category = stored("categories", 1);
        // The stored text is UTF-8, so it is converted before being compared with the QString
        // columns.
        QCOMPARE(QString::fromStdString(category["name"]), name);
        QCOMPARE(QString::fromStdString(category["icon"]), icon);
        QCOMPARE(category["is_active"].get<bool>(), active);
        // Category 1 holds products 1 to 3, and the count has to be in the reply whatever the
        // change was.
        QCOMPARE(reply.json()["category"]["products_count"], 3);
    }

    void deleteCategoryTakesItsProducts() {
        // Taken before the delete. Products 1 to 3 belong to category 1 and go with it, so the
        // total must fall by exactly three, while product 4 from category 2 has to stay.
        const int products = count("products");
        QCOMPARE(client->del("/categories/1").status, 200);
        QVERIFY(stored("categories", 1).is_null());
        for (qint64 id : {1, 2, 3}) QVERIFY(stored("products", id).is_null());
        QCOMPARE(count("products"), products - 3);
        QVERIFY(!stored("products", 4).is_null());
        // A second delete finds nothing and answers 404, not another success.
        QCOMPARE(client->del("/categories/1").status, 404);
    }

    // ---- order

    void reorderTakesOnlyOwnIds_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Ids 3, 1, 2 get positions 0, 1, 2. The order differs from the id order, so a server that
        // ignored the positions and listed by id would fail.
        QTest::newRow("categories") << "categories"
                                    << QByteArray(R"({"categories":[{"id":3,"sort_order":0},)"
                                                  R"({"id":1,"sort_order":1},)"
                                                  R"({"id":2,"sort_order":2}]})")
                                    << 200;
        QTest::newRow("products") << "products"
                                  << QByteArray(R"({"products":[{"id":3,"sort_order":0},)"
                                                R"({"id":1,"sort_order":1},)"
                                                R"({"id":2,"sort_order":2}]})")
                                  << 200;
        // The first entry alone would be valid. It must not be applied when the second is refused,
        // so the list is taken as a whole or not at all.
        QTest::newRow("another restaurant's category")
            << "categories"
            << QByteArray(R"({"categories":[{"id":3,"sort_order":0},{"id":7,"sort_order":1}]})")
            << 422;
        QTest::newRow("another restaurant's product")
            << "products"
            << QByteArray(R"({"products":[{"id":3,"sort_order":0},{"id":17,"sort_order":1}]})")
            << 422;
        QTest::newRow("unknown id")
            << "categories" << QByteArray(R"({"categories":[{"id":99,"sort_order":0}]})") << 422;
        QTest::newRow("negative position")
            << "products" << QByteArray(R"({"products":[{"id":3,"sort_order":-1}]})") << 422;
        QTest::newRow("not a list")
            << "categories" << QByteArray(R"({"categories":{"id":3}})") << 422;
        // The entries are well formed, but the products route reads only its own key and must not
        // accept the categories one.
        QTest::newRow("other list's key")
            << "products" << QByteArray(R"({"categories":[{"id":3,"sort_order":0}]})") << 422;
    }
    void reorderTakesOnlyOwnIds() {
        QFETCH(QString, list);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Confirms that the 17 in the table is the foreign product. The 7 is confirmed in
        // categoryRefusals().
        QCOMPARE(foreignProduct, 17);
        const std::string key = list.toStdString();
        // The list name serves both as the path segment and as the store key, so one body covers
        // categories and products.
        const Json before = server->store().data()[key];
        const auto reply = client->send("POST", "/" + list + "/reorder", body, "application/json");
        QCOMPARE(reply.status, status);
        // Refused rows end here, since the position checks below hold only for an accepted order.
        if (status != 200) {
            QCOMPARE(server->store().data()[key], before);
            return;
        }
        QCOMPARE(stored(key.c_str(), 3)["sort_order"], 0);
        QCOMPARE(stored(key.c_str(), 1)["sort_order"], 1);
        QCOMPARE(stored(key.c_str(), 2)["sort_order"], 2);
        // The lists answer in the new order (products by position across categories).
        const Json shown = client->get("/" + list + "?category_id=1").json()[key];
        QCOMPARE(shown.at(0)["id"], 3);
        QCOMPARE(shown.at(1)["id"], 1);
    }

    // ---- products

    void createProductAsJson() {
        // The body leaves out the picture and the availability, so the checks below also cover
        // what the server fills in: available, and a null image.
        const Json body{{"name", "Ezogelin"},   {"price", 55.0},
                        {"category_id", 1},     {"description", "Acılı"},
                        {"details", "Limonla"}, {"ingredients", "Mercimek, bulgur"}};
        const auto reply = client->post("/products", body);
        QCOMPARE(reply.status, 201);
        const Json product = reply.json()["product"];
        QCOMPARE(product["name"], "Ezogelin");
        QCOMPARE(product["price"].get<double>(), 55.0);
        // The reply carries the category as an object with its name, although the request sent
        // only its id.
        QCOMPARE(product["category"]["name"], "Başlangıçlar");
        QCOMPARE(product["ingredients"], "Mercimek, bulgur");
        QCOMPARE(product["is_available"], true);
        QVERIFY(product["image"].is_null());
        // Positions count within the category: the three products of category 1 take 0 to 2, so
        // the new one gets 3 even though the store holds far more products.
        QCOMPARE(product["sort_order"], 3);  // after the category's three
        QCOMPARE(stored("products", product["id"].get<qint64>())["restaurant_id"], 1);
    }

    void productRefusals_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // The key that must appear in the reply's errors, so a row cannot pass because some other
        // field was refused.
        QTest::addColumn<QString>("field");
        QTest::newRow("no name") << QByteArray("POST") << "/products"
                                 << QByteArray(R"({"price":5,"category_id":1})") << "name";
        QTest::newRow("blank name")
            << QByteArray("POST") << "/products"
            << QByteArray(R"({"name":" ","price":5,"category_id":1})") << "name";
        QTest::newRow("no price") << QByteArray("POST") << "/products"
                                  << QByteArray(R"({"name":"A","category_id":1})") << "price";
        QTest::newRow("negative price")
            << QByteArray("POST") << "/products"
            << QByteArray(R"({"name":"A","price":-1,"category_id":1})") << "price";
        // Sent as text with a decimal comma. It must be refused, not cut down to 12.
        QTest::newRow("price with a comma")
            << QByteArray("POST") << "/products"
            << QByteArray(R"({"name":"A","price":"12,5","category_id":1})") << "price";
        // Some number parsers accept this word, and a NaN is not less than zero, so a check for
        // negative prices alone would let it through.
        QTest::newRow("price NaN")
            << QByteArray("POST") << "/products"
            << QByteArray(R"({"name":"A","price":"NaN","category_id":1})") << "price";
        // An explicit null is treated like a missing category.
        QTest::newRow("no category")
            << QByteArray("POST") << "/products"
            << QByteArray(R"({"name":"A","price":5,"category_id":null})") << "category_id";
        QTest::newRow("another restaurant's category")
            << QByteArray("POST") << "/products"
            << QByteArray(R"({"name":"A","price":5,"category_id":7})") << "category_id";
        QTest::newRow("change to a blank name")
            << QByteArray("PUT") << "/products/1" << QByteArray(R"({"name":""})") << "name";
        // A small negative fraction must not be rounded up to an allowed 0. A price of exactly 0
        // is accepted, as productUpdateKeepsLeftOutKeys() shows.
        QTest::newRow("change to a negative price")
            << QByteArray("PUT") << "/products/1" << QByteArray(R"({"price":-0.5})") << "price";
        QTest::newRow("change to another restaurant's category")
            << QByteArray("PUT") << "/products/1" << QByteArray(R"({"category_id":7})")
            << "category_id";
    }
    void productRefusals() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        const Json before = server->store().data()["products"];
        const auto reply = client->send(method, path, body, "application/json");
        QCOMPARE(reply.status, 422);
        // Tests only that the field is among the errors; others may be reported beside it.
        QVERIFY(reply.json()["errors"].contains(field.toStdString()));
        QCOMPARE(server->store().data()["products"], before);
    }

    void otherRestaurantsProductsStayOut_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("change") << QByteArray("PUT") << "/products/17";
        QTest::newRow("delete") << QByteArray("DELETE") << "/products/17";
        QTest::newRow("toggle") << QByteArray("POST") << "/products/17/toggle-availability";
    }
    void otherRestaurantsProductsStayOut() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const Json before = stored("products", foreignProduct);
        // The name would be valid in a change, so the 404 can only come from the product's owner.
        // The same body goes along with the delete and the toggle.
        QCOMPARE(client->send(method, path, R"({"name":"X"})", "application/json").status, 404);
        QCOMPARE(stored("products", foreignProduct), before);
    }

    // The editor's form sends no "ingredients" and no "image": both stay.
    void productUpdateKeepsLeftOutKeys() {
        // The empty description is sent, not left out, so it must overwrite the stored text. The
        // price of 0 is the lowest one allowed, and the new category id moves the product.
        const Json body{{"category_id", 2},
                        {"name", "Mercimek"},
                        {"description", ""},
                        {"details", "Sıcak"},
                        {"price", 0.0}};
        const auto reply = client->put("/products/1", body);
        QCOMPARE(reply.status, 200);
        const Json product = stored("products", 1);
        QCOMPARE(product["name"], "Mercimek");
        QCOMPARE(product["category_id"], 2);
        QCOMPARE(product["description"], "");
        QCOMPARE(product["price"].get<double>(), 0.0);
        QCOMPARE(product["ingredients"], "Kırmızı mercimek, soğan, havuç, tereyağı");
        QCOMPARE(product["image"], "products/mercimek-corbasi.png");
        QCOMPARE(product["is_available"], true);
    }

    void deleteProduct() {
        // Product 2 is removed for good: the record is gone from the store, and the second delete
        // answers 404.
        QCOMPARE(client->del("/products/2").status, 200);
        QVERIFY(stored("products", 2).is_null());
        QCOMPARE(client->del("/products/2").status, 404);
    }

    void toggleFlipsAvailability() {
        // Checks the seed first, because the two flips below only mean something if product 3
        // starts as unavailable.
        QCOMPARE(stored("products", 3)["is_available"], false);
        auto reply = client->post("/products/3/toggle-availability");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()["product"]["is_available"], true);
        QCOMPARE(stored("products", 3)["is_available"], true);
        // The second flip returns to the first state, so the route has to switch the stored value
        // and not just set it to true.
        reply = client->post("/products/3/toggle-availability");
        QCOMPARE(reply.json()["product"]["is_available"], false);
        // A product without the key counts as available, so the first flip turns it off.
        server->store().find("products", 4)->erase("is_available");
        reply = client->post("/products/4/toggle-availability");
        QCOMPARE(reply.json()["product"]["is_available"], false);
    }

    // ---- uploads

    void formUploadsAPicture_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        // The form goes out as a POST, and the query turns it into a change of product 1. That is
        // why 200 is expected here and 201 for the new product.
        QTest::newRow("change with a JPEG")
            << "/products/1?_method=PUT" << QByteArray("JPG") << QByteArray("image/jpeg") << 200;
        QTest::newRow("new with a PNG")
            << "/products" << QByteArray("PNG") << QByteArray("image/png") << 201;
    }
    void formUploadsAPicture() {
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        const QByteArray picture = pictureBytes(format);
        Form form;
        // The file part misleads in two ways: its name holds a path and ends in .jpg even for the
        // PNG row, and its type says nothing about pictures. The server has to work from the
        // bytes, so the PNG row must end up stored as .png.
        form.field("category_id", "2")
            .field("name", "Mercimek")
            .field("description", "")
            .field("details", "Sıcak")
            .field("price", "45.0")
            .file("../../etc/crop 1.jpg", "application/octet-stream", picture);
        const auto reply = sendForm(path, form);
        QCOMPARE(reply.status, status);
        const Json product = reply.json()["product"];
        QCOMPARE(product["name"], "Mercimek");
        QCOMPARE(product["price"].get<double>(), 45.0);
        QCOMPARE(product["category_id"], 2);
        const QString image = QString::fromStdString(product["image"].get<std::string>());
        // Stored under a name of the server's own, with the extension of what was sent.
        QVERIFY2(image.startsWith("products/") && !image.contains("crop") &&
                     !image.contains("..") &&
                     image.endsWith(contentType == "image/png" ? ".png" : ".jpg"),
                 qPrintable(image));
        // The picture is fetched back through the stored path. Its bytes must equal those sent, so
        // it may not be compressed again on the way, and the type served is that of the real
        // format.
        const auto file = client->get("/storage/" + image);
        QCOMPARE(file.status, 200);
        QCOMPARE(file.contentType, contentType);
        QCOMPARE(file.body, picture);
        // A new product has no earlier ingredients to keep, so the row that creates one skips this
        // check.
        if (status == 200)  // a change keeps what the form left out
            QCOMPARE(stored("products", 1)["ingredients"],
                     "Kırmızı mercimek, soğan, havuç, tereyağı");
    }

    void formRefusesWhatIsNoPicture_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("text named .jpg") << QByteArray("<?php echo 'hi'; ?>");
        QTest::newRow("empty") << QByteArray();
        // A PNG signature and its header chunk take 33 bytes, so the first 40 contain a valid size
        // but no complete image data. Reading only the header would accept this file; decoding it
        // does not.
        QTest::newRow("cut-off PNG") << pictureBytes("PNG").left(40);
    }
    void formRefusesWhatIsNoPicture() {
        QFETCH(QByteArray, data);
        const Json before = stored("products", 1);
        Form form;
        // Name and price are valid and the file claims to be a JPEG, so only its content can cause
        // the refusal. The two valid fields must not be saved either.
        form.field("name", "Mercimek").field("price", "45.0").file("photo.jpg", "image/jpeg", data);
        const auto reply = sendForm("/products/1?_method=PUT", form);
        QCOMPARE(reply.status, 422);
        QVERIFY(reply.json()["errors"].contains("image"));
        QCOMPARE(stored("products", 1), before);
    }

    // ---- bulk prices

    void bulkPrices_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("affected");
        QTest::addColumn<double>("kebap");    // product 4, 280, category 2
        QTest::addColumn<double>("corbasi");  // product 1, 45, category 1
        // A rise of 10 percent takes 280 to 308 and 45 to 49.5. All sixteen own products count as
        // affected; the foreign seventeenth does not.
        QTest::newRow("all up 10") << QByteArray(R"({"percentage":10.0})") << 16 << 308.0 << 49.5;
        // Only the four products of category 2 change: 280 times 0.8 is 224, while the soup in
        // category 1 stays at 45.
        QTest::newRow("one category down 20")
            << QByteArray(R"({"percentage":-20.0,"category_id":2})") << 4 << 224.0 << 45.0;
        // 45 times 1.125 is 50.625, which must be stored as 50.63, with the half cent rounded up.
        QTest::newRow("12.5 rounds to cents")
            << QByteArray(R"({"percentage":12.5,"category_id":1})") << 3 << 280.0 << 50.63;
        // Products count as affected because they were selected, even when their price stays the
        // same.
        QTest::newRow("0 changes nothing")
            << QByteArray(R"({"percentage":0.0})") << 16 << 280.0 << 45.0;
        // This row and the next sit exactly on the limits, which are themselves allowed: halving
        // gives 140 and 22.5, doubling gives 560 and 90.
        QTest::newRow("lowest") << QByteArray(R"({"percentage":-50})") << 16 << 140.0 << 22.5;
        QTest::newRow("highest") << QByteArray(R"({"percentage":100})") << 16 << 560.0 << 90.0;
    }
    void bulkPrices() {
        QFETCH(QByteArray, body);
        QFETCH(int, affected);
        QFETCH(double, kebap);
        QFETCH(double, corbasi);
        const auto reply =
            client->send("POST", "/products/bulk-update-prices", body, "application/json");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()["affected_products"], affected);
        QVERIFY(reply.json()["message"].is_string());
        // QCOMPARE allows doubles a tiny relative difference, so binary rounding noise passes but
        // an unrounded 50.625 would not.
        QCOMPARE(stored("products", 4)["price"].get<double>(), kebap);
        QCOMPARE(stored("products", 1)["price"].get<double>(), corbasi);
        // Also holds for the rows without a category: "all" means all of the signed-in user's
        // restaurant.
        QCOMPARE(stored("products", foreignProduct)["price"].get<double>(), 10.0);
    }

    void bulkPriceRefusals_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no percentage") << QByteArray("{}");
        QTest::newRow("above 100") << QByteArray(R"({"percentage":120})");
        QTest::newRow("below -50") << QByteArray(R"({"percentage":-60})");
        QTest::newRow("text") << QByteArray(R"({"percentage":"ten"})");
        // A foreign category is an error here, not a selection of zero products answered with
        // success.
        QTest::newRow("another restaurant's category")
            << QByteArray(R"({"percentage":10,"category_id":7})");
    }
    void bulkPriceRefusals() {
        QFETCH(QByteArray, body);
        // Every product is compared, so a request refused halfway through would be noticed by its
        // changed prices.
        const Json before = server->store().data()["products"];
        const auto reply =
            client->send("POST", "/products/bulk-update-prices", body, "application/json");
        QCOMPARE(reply.status, 422);
        QCOMPARE(server->store().data()["products"], before);
    }

    // ---- templates

    void templatesCarryTheirProducts() {
        // The products come nested inside their categories, so a single request is enough to draw
        // the whole template page.
        const auto reply = client->get("/templates/categories");
        QCOMPARE(reply.status, 200);
        const Json categories = reply.json()["categories"];
        QCOMPARE(int(categories.size()), 4);
        QCOMPARE(categories[0]["name"], "Kahvaltılıklar");
        QCOMPARE(int(categories[0]["template_products"].size()), 3);
        QCOMPARE(categories[1]["display_name"], "Gurme Burgerler");
        QCOMPARE(categories[1]["template_products"][0]["display_name"], "Klasik Dana Burger");
        // One template has nothing in it yet.
        QCOMPARE(categories[3]["template_products"], Json::array());
        // Their pictures are served.
        const std::string image = categories[0]["template_products"][0]["image"];
        const auto picture = client->get("/storage/" + QString::fromStdString(image));
        QCOMPARE(picture.status, 200);
        QVERIFY(!QImage::fromData(picture.body).isNull());
    }

    void copyTemplateCategory_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("products");
        // Both rows create the category; the flag decides only whether its three products come
        // along.
        QTest::newRow("with products") << QByteArray(R"({"copy_products":true})") << 3;
        QTest::newRow("without") << QByteArray(R"({"copy_products":false})") << 0;
    }
    void copyTemplateCategory() {
        QFETCH(QByteArray, body);
        QFETCH(int, products);
        const int before = count("products");
        const auto reply =
            client->send("POST", "/templates/categories/1/copy", body, "application/json");
        QCOMPARE(reply.status, 201);
        const Json category = reply.json()["category"];
        QCOMPARE(category["name"], "Kahvaltılıklar");
        QCOMPARE(category["icon"], "🍳");
        // The copy is placed like a category made by hand, after the six seeded ones.
        QCOMPARE(category["sort_order"], 6);
        QCOMPARE(category["products_count"], products);
        QCOMPARE(count("products"), before + products);
        // Without products there is no list to look into, so the row is done.
        if (products == 0) return;
        const Json list =
            client->get("/products?category_id=" + QString::number(category["id"].get<qint64>()))
                .json()["products"];
        // The copies keep the template's order. Checking the first and the third catches a
        // reversed list.
        QCOMPARE(list[0]["name"], "Serpme Kahvaltı");
        QCOMPARE(list[0]["price"].get<double>(), 450.0);
        // The copied product points at the template's own picture path instead of a new file under
        // products/.
        QCOMPARE(list[0]["image"], "templates/serpme-kahvalti.png");
        QCOMPARE(list[0]["is_available"], true);
        QCOMPARE(list[2]["name"], "Sucuklu Yumurta");
    }

    void copyTemplateProduct_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("into own category")
            << "/templates/products/5/copy" << QByteArray(R"({"category_id":2})") << 201;
        QTest::newRow("no category") << "/templates/products/5/copy" << QByteArray("{}") << 422;
        QTest::newRow("another restaurant's category")
            << "/templates/products/5/copy" << QByteArray(R"({"category_id":7})") << 422;
        QTest::newRow("unknown template")
            << "/templates/products/99/copy" << QByteArray(R"({"category_id":2})") << 404;
        // Uses the category route, but belongs here because the same checks apply: a 404, with
        // neither products nor categories added.
        QTest::newRow("unknown template category")
            << "/templates/categories/99/copy" << QByteArray(R"({"copy_products":true})") << 404;
    }
    void copyTemplateProduct() {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const int before = count("products");
        const int categories = count("categories");
        const auto reply = client->send("POST", path, body, "application/json");
        QCOMPARE(reply.status, status);
        // Only the accepted row may add a product, and exactly one.
        QCOMPARE(count("products"), before + (status == 201 ? 1 : 0));
        // Copying a single product must not bring its template category along, and a refused
        // category copy must not leave an empty one behind.
        QCOMPARE(count("categories"), categories);
        if (status != 201) return;
        const Json product = reply.json()["product"];
        QCOMPARE(product["name"], "Tavuk Burger");
        // The product lands in the chosen category 2 of the restaurant, not in one named after the
        // template.
        QCOMPARE(product["category"]["name"], "Ana Yemekler");
        QCOMPARE(product["price"].get<double>(), 230.0);
        QCOMPARE(stored("products", product["id"].get<qint64>())["restaurant_id"], 1);
    }

    // ---- faults

    void faultsApplyToTheMenuRoutes_data() {
        QTest::addColumn<QByteArray>("method");
        // The fault is registered under the route's pattern, with <id> in place of a number, while
        // the next column holds the real path requested.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("new category") << QByteArray("POST") << "/categories"
                                      << "/categories" << QByteArray(R"({"name":"X"})");
        QTest::newRow("toggle") << QByteArray("POST") << "/products/<id>/toggle-availability"
                                << "/products/3/toggle-availability" << QByteArray();
        QTest::newRow("bulk") << QByteArray("POST") << "/products/bulk-update-prices"
                              << "/products/bulk-update-prices"
                              << QByteArray(R"({"percentage":10})");
        QTest::newRow("copy") << QByteArray("POST") << "/templates/categories/<id>/copy"
                              << "/templates/categories/1/copy" << QByteArray("{}");
    }
    void faultsApplyToTheMenuRoutes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, pattern);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // The fault is set before the store is copied, so the comparison covers the request alone.
        server->injectFault(method, pattern, Fault::withStatus(500));
        // Copies the whole store, not one list. New category, toggle and bulk would succeed with
        // these bodies, so an unchanged store shows that the fault stops the route before it
        // writes.
        const Json before = server->store().data();
        QCOMPARE(client->send(method, path, body, "application/json").status, 500);
        QCOMPARE(server->store().data(), before);
    }
};

// The .moc file included below holds the meta-object code through which QtTest finds the private
// slots and their _data partners by name.
QTEST_MAIN(TestMenuRoutes)
#include "tst_menu_routes.moc"
