// The stand-in backend's restaurant profile, report figures and staff accounts, as the
// administrator's settings screens use them.

#include "devserver/orders_logic.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include "devserver_fixture.h"

using devserver::DevServer;
using devserver::Fault;
using devserver::Json;
using devserver::TestClient;
using testing::DevServerFixture;

namespace {

// The upload has to be a genuine JPEG and not just bytes with the right name, because
// logoUploadStoresANewPicture fetches the stored file again and decodes it with QImage.
QByteArray jpeg() {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A multipart body of text fields and one file field "logo".
QByteArray form(const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& file,
                QByteArray* contentType) {
    // The header carries this string as it stands, while each delimiter line in the body puts two
    // more dashes in front of it. The dashes inside the string belong to the boundary itself. It
    // must not occur in a value or in the file, or the part would be cut short there.
    const QByteArray boundary = "----profileBoundary";
    *contentType = "multipart/form-data; boundary=" + boundary;
    QByteArray body;
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                "\"\r\n\r\n" + value + "\r\n";
    }
    // A null array leaves the file part out. An empty array that is not null still sends a logo
    // part, with zero bytes in it.
    if (!file.isNull()) {
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"logo\"; filename=\"logo.jpg\"\r\n"
                "Content-Type: image/jpeg\r\n\r\n" +
                file + "\r\n";
    }
    // The two dashes after the boundary mark the end of the whole body; a delimiter without them
    // would announce another part.
    body += "--" + boundary + "--\r\n";
    return body;
}

}  // namespace

// Tests the backend from two sides: a request goes out through client, then the outcome is read
// both from the reply and from the store behind the server. That way an answer that claims a
// change is held against the stored record. restaurant() returns a reference into the store, so
// assigning through it prepares data without a request, while a plain Json copy of it serves as a
// snapshot. Requests act as user 1, the account staffDelete treats as one's own.
class TestAdminProfileDevServer : public QObject, private DevServerFixture {
    Q_OBJECT

    Json& restaurant() { return *server->store().restaurant(1); }

private Q_SLOTS:
    // A failed check here makes QtTest skip the test function, so no test goes on without a
    // server.
    void init() { QVERIFY(startServer()); }
    void cleanup() { stopServer(); }

    void restaurantAnswersItsSettings() {
        const auto reply = client->get(QStringLiteral("/restaurant"));
        QCOMPARE(reply.status, 200);
        const Json r = reply.json()["restaurant"];
        QCOMPARE(r["name"], Json("Demo Restoran"));
        // Json(true) compares the type as well: an answer of 1 would not pass.
        QCOMPARE(r["allow_customer_orders"], Json(true));
        QVERIFY(r["settings"]["working_hours"]["days"].contains("sunday"));
    }

    // Sends one top-level key and one key two maps deep, then looks at their neighbours on each
    // level. A server that replaced the settings map as a whole would lose both the theme and the
    // stored days.
    void updateChangesOnlyTheKeysSent() {
        restaurant()["settings"]["theme"] = "dark";
        Json change = Json::object();
        change["address"] = "Moda Cd. 5";
        // Indexing creates the maps on the way, so the body holds {"settings": {"working_hours":
        // {"custom": true}}} beside the address, with neither a theme nor days in it.
        change["settings"]["working_hours"]["custom"] = true;
        const auto reply = client->put(QStringLiteral("/restaurant"), change);
        QCOMPARE(reply.status, 200);
        QCOMPARE(restaurant()["address"], Json("Moda Cd. 5"));
        QCOMPARE(restaurant()["name"], Json("Demo Restoran"));
        QCOMPARE(restaurant()["phone"], Json("902161234567"));
        // Settings merge by key: the theme of another screen and the stored days stay.
        QCOMPARE(restaurant()["settings"]["theme"], Json("dark"));
        QCOMPARE(restaurant()["settings"]["working_hours"]["custom"], Json(true));
        QVERIFY(restaurant()["settings"]["working_hours"]["days"].contains("monday"));
        // The lines above read the store; this one makes sure the reply already carries the new
        // value.
        QCOMPARE(reply.json()["restaurant"]["address"], Json("Moda Cd. 5"));
    }

    // Bodies are raw bytes so that a row can send a value of the wrong JSON type. The second
    // column is the key expected under "errors". A name of three spaces is not an empty string, so
    // the row passes only if blanks do not count as a name.
    void updateRefusals_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        QTest::newRow("blank name") << QByteArray(R"({"name": "   "})") << "name";
        QTest::newRow("name not text") << QByteArray(R"({"name": 5})") << "name";
        // In JSON the flag has to be a real boolean. The multipart form of
        // logoUploadStoresANewPicture has nothing but text to offer, and there "0" is accepted as
        // false.
        QTest::newRow("allow as number")
            << QByteArray(R"({"allow_customer_orders": 1})") << "allow_customer_orders";
        QTest::newRow("settings not a map") << QByteArray(R"({"settings": []})") << "settings";
    }
    void updateRefusals() {
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        // A copy, not a reference: compared with the record after the refusal, it shows a change
        // made before the check failed.
        const Json before = restaurant();
        const auto reply =
            client->send("PUT", QStringLiteral("/restaurant"), body, "application/json");
        QCOMPARE(reply.status, 422);
        QVERIFY(reply.json()["errors"].contains(field.toStdString()));
        QCOMPARE(restaurant(), before);
    }

    // The form travels as a POST with _method=PUT in the query and must work as an update. The
    // checks follow the picture all the way: a new path in the record, a file served under that
    // path, and bytes that decode to an image.
    void logoUploadStoresANewPicture() {
        const QString oldPath = QString::fromStdString(restaurant()["logo"].get<std::string>());
        QByteArray type;
        const QByteArray body = form({{"name", "Yeni Ad"},
                                      {"address", "A"},
                                      {"phone", "P"},
                                      {"email", "e@x.test"},
                                      {"allow_customer_orders", "0"}},
                                     jpeg(), &type);
        const auto reply =
            client->send("POST", QStringLiteral("/restaurant?_method=PUT"), body, type);
        QCOMPARE(reply.status, 200);
        QCOMPARE(restaurant()["name"], Json("Yeni Ad"));
        QCOMPARE(restaurant()["allow_customer_orders"], Json(false));
        const QString path = QString::fromStdString(restaurant()["logo"].get<std::string>());
        QVERIFY(path != oldPath);
        QVERIFY(path.endsWith(QLatin1String(".jpg")));
        // The record holds a path relative to /storage/, so the prefix is added to fetch the file.
        const auto picture = client->get(QStringLiteral("/storage/") + path);
        QCOMPARE(picture.status, 200);
        QVERIFY(!QImage::fromData(picture.body).isNull());
    }

    // The part still claims to be logo.jpg of type image/jpeg, so the refusal has to come from the
    // content. The name in the same form is valid, yet it must not be stored either: the update
    // succeeds or fails as a whole.
    void logoMustBeAnImage() {
        QByteArray type;
        const QByteArray body = form({{"name", "Yeni Ad"}}, "not a picture", &type);
        const Json before = restaurant();
        const auto reply =
            client->send("POST", QStringLiteral("/restaurant?_method=PUT"), body, type);
        QCOMPARE(reply.status, 422);
        QVERIFY(reply.json()["errors"].contains("logo"));
        QCOMPARE(restaurant(), before);
    }

    void dashboardCountsTheStore() {
        devserver::DataStore& store = server->store();
        // An order of today closed by the waiter, paid 2 x 62.50.
        Json order = Json::object();
        order["restaurant_id"] = 1;
        order["table_id"] = 1;
        order["user_id"] = 3;
        order["status"] = "closed";
        // Stamped with the current time so that the order falls under today's revenue. Its user_id
        // of 3 is the entry looked for in staff_stats below.
        order["created_at"] = devserver::nowStamp(store);
        order["items"] = Json::array();
        Json line = Json::object();
        line["quantity"] = 2;
        line["unit_price"] = "62.50";
        order["items"].push_back(line);
        store.insert("orders", order);

        const auto reply = client->get(QStringLiteral("/restaurant/dashboard"));
        QCOMPARE(reply.status, 200);
        const Json body = reply.json();
        const Json stats = body["stats"];
        // Each comparison adds 0 or 1. A table without a status compares as an empty string and
        // counts as free.
        qint64 occupied = 0;
        for (const Json& table : store.collection("tables"))
            occupied += table.value("status", std::string()) == "occupied";
        QCOMPARE(stats["occupied_tables"].get<qint64>(), occupied);
        // The figure and the list have to agree, since the screen shows the one on a card and the
        // other in a sheet.
        QCOMPARE(qint64(body["occupied_tables_list"].size()), occupied);
        QCOMPARE(stats["total_tables"].get<qint64>(), qint64(store.collection("tables").size()));
        QCOMPARE(stats["total_products"].get<qint64>(),
                 qint64(store.collection("products").size()));
        // Money arrives as text, and this is checked first because get<std::string>() throws on a
        // number. The sum is a lower bound, 2 x 62.50 = 125.0, so other orders of today in the
        // store do no harm.
        QVERIFY(stats["today_revenue"].is_string());
        QVERIFY(QString::fromStdString(stats["today_revenue"].get<std::string>()).toDouble() >=
                125.0);
        for (const Json& table : body["occupied_tables_list"]) QVERIFY(table.contains("category"));
        // Records that the loop met user 3. Without it a list lacking that entry would skip the
        // checks inside and pass.
        bool waiter = false;
        for (const Json& entry : body["staff_stats"]) {
            if (entry["id"] == Json(3)) {
                waiter = true;
                QVERIFY(entry["total_orders"].get<qint64>() >= 1);
                QVERIFY(
                    QString::fromStdString(entry["total_revenue"].get<std::string>()).toDouble() >=
                    125.0);
            }
        }
        QVERIFY(waiter);
    }

    // Follows a new account from creation to its first sign-in. The phone loses its spaces and
    // gains the country code: "555 123 45 67" becomes 905551234567, the form the sign-in then
    // uses.
    void staffCreateNormalisesThePhone() {
        Json body = Json::object();
        body["name"] = "Can Öz";
        body["phone"] = "555 123 45 67";
        body["role"] = "waiter";
        const auto reply = client->post(QStringLiteral("/users"), body);
        QCOMPARE(reply.status, 201);
        const Json answer = reply.json();
        QCOMPARE(answer["user"]["phone"], Json("905551234567"));
        QVERIFY(answer["temp_password"].is_string());
        const QString password = QString::fromStdString(answer["temp_password"].get<std::string>());
        // The temporary password signs the new waiter in as the sign-in screen sends it.
        Json signIn = Json::object();
        signIn["phone"] = "905551234567";
        signIn["password"] = password.toStdString();
        // Drops the administrator's token, so the sign-in rests on the phone and the temporary
        // password alone.
        client->setToken(QString());
        const auto login = client->post(QStringLiteral("/login-phone"), signIn);
        QCOMPARE(login.status, 200);
        QCOMPARE(login.json()["user"]["role"], Json("waiter"));
        // No answer carries the password again.
        client->setToken(server->store().issueToken(1));
        // Searches the raw body, which finds the password under whatever key it might appear.
        QVERIFY(!client->get(QStringLiteral("/users")).body.contains(password.toUtf8()));
    }

    void staffRefusals_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        QTest::newRow("blank name")
            << QByteArray(R"({"name": " ", "phone": "5551234567", "role": "waiter"})") << "name";
        QTest::newRow("no name") << QByteArray(R"({"phone": "5551234567", "role": "waiter"})")
                                 << "name";
        QTest::newRow("unknown role")
            << QByteArray(R"({"name": "A", "phone": "5551234567", "role": "manager"})") << "role";
        // 5550000003 and the full form in the next row both stand for 905550000003, the phone of
        // user 3. The pair shows that numbers are compared after normalising, not as typed.
        QTest::newRow("taken phone")
            << QByteArray(R"({"name": "A", "phone": "5550000003", "role": "waiter"})") << "phone";
        QTest::newRow("taken phone in full")
            << QByteArray(R"({"name": "A", "phone": "+90 555 000 00 03", "role": "waiter"})")
            << "phone";
    }
    void staffRefusals() {
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        // The number of users before the request; an account created in spite of the 422 would
        // raise it.
        const size_t before = server->store().collection("users").size();
        const auto reply = client->send("POST", QStringLiteral("/users"), body, "application/json");
        QCOMPARE(reply.status, 422);
        QVERIFY(reply.json()["errors"].contains(field.toStdString()));
        QCOMPARE(server->store().collection("users").size(), before);
        // The same checks guard an update.
        if (field != QLatin1String("name") || body.contains("\"name\"")) {
            const auto update =
                client->send("PUT", QStringLiteral("/users/2"), body, "application/json");
            QCOMPARE(update.status, 422);
            // The unchanged name shows that the refused update wrote nothing.
            QCOMPARE(server->store().user(2)->value("name", std::string()), "Mehmet Kaya");
        }
    }

    // Sends the same body twice, the second time with reset_password. The role change alone must
    // leave the old password working; with the flag it must stop working.
    void staffUpdateAndPasswordReset() {
        Json body = Json::object();
        body["name"] = "Ali Demir";
        body["phone"] = "905550000003";  // its own phone is not "taken"
        body["role"] = "kitchen";
        QCOMPARE(client->put(QStringLiteral("/users/3"), body).status, 200);
        QCOMPARE(server->store().user(3)->value("role", std::string()), "kitchen");
        QVERIFY(server->store().checkPassword(3, QStringLiteral("waiter123")));
        body["reset_password"] = true;
        QCOMPARE(client->put(QStringLiteral("/users/3"), body).status, 200);
        QVERIFY(!server->store().checkPassword(3, QStringLiteral("waiter123")));
    }

    void staffDelete() {
        QCOMPARE(client->del(QStringLiteral("/users/1")).status, 422);  // one's own account
        QVERIFY(server->store().user(1));
        // The first delete removes the account, so the same request repeated finds nothing and
        // answers 404.
        QCOMPARE(client->del(QStringLiteral("/users/4")).status, 200);
        QVERIFY(!server->store().user(4));
        QCOMPARE(client->del(QStringLiteral("/users/4")).status, 404);
    }

    // The injected fault stands in for the normal answer of this path, and the same request works
    // again once the faults are cleared. The failure tests of the screens depend on both halves.
    void faultsApply() {
        server->injectFault("GET", QStringLiteral("/users"), Fault::withStatus(500));
        QCOMPARE(client->get(QStringLiteral("/users")).status, 500);
        server->clearFaults();
        QCOMPARE(client->get(QStringLiteral("/users")).status, 200);
    }
};

QTEST_MAIN(TestAdminProfileDevServer)
#include "tst_admin_profile_devserver.moc"
