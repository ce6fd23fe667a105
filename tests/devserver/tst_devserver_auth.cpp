// The sign-in, one-time-code, sign-up and account endpoints of the devserver, over real
// loopback HTTP.

#include "devserver/server.h"
#include "devserver/test_client.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

using devserver::DevServer;
using devserver::Json;
using devserver::TestClient;

namespace {

// Both numbers belong to accounts that come with the seed data. Tests below count on the first
// being the administrator with id 1 and the second the waiter with id 3, so a change to the seed
// must keep these pairs.
const QString kAdminPhone = QStringLiteral("905550000001");
const QString kWaiterPhone = QStringLiteral("905550000003");

// Anything that is not a string, a missing token for example, becomes an empty QString. Calling
// get<std::string>() on such a value would throw, and the test would stop with an exception
// instead of a failed comparison.
QString text(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// With the defaults this body is accepted, so a refusal test can spoil one value and know which
// field is to blame. An empty confirmation stands for "same as the password"; a test that needs a
// mismatch has to pass another non-empty text.
Json signUp(const std::string& phone, const std::string& password = "secret1",
            const std::string& confirmation = "", const std::string& name = "Can Öztürk",
            const std::string& restaurant = "Köşe Lokantası") {
    return Json{{"name", name},
                {"phone", phone},
                {"password", password},
                {"password_confirmation", confirmation.empty() ? password : confirmation},
                {"restaurant_name", restaurant}};
}

}  // namespace

// Requests go through m_client over HTTP, while the effects are often checked by reading
// m_server's store, issued codes and log directly in the same process. Qt Test runs init() and
// cleanup() around each test function and each data row, so tokens, used codes and new accounts
// never carry over from one case to the next. Tests may therefore expect exact counts, such as no
// tokens or one issued code.
class TestDevServerAuth : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signInWithTheRightPassword_data();
    void signInWithTheRightPassword();
    void signInIsRefused_data();
    void signInIsRefused();
    void signInIsLoggedWithoutChangingTheBody();

    void meNeedsAValidToken();
    void logoutEndsOnlyThatToken();

    void requestOtpIssuesASixDigitCode();
    void requestOtpForAnUnknownPhoneIssuesNothing();
    void verifyOtpAcceptsTheIssuedCodeOnce();
    void verifyOtpRefusesAnExpiredCode();
    void verifyOtpRefusesAReplacedCode();
    void fiveWrongCodesKillTheCode();
    void seededCodesWork_data();
    void seededCodesWork();

    void registerCreatesRestaurantAndAdministrator();
    void registerGivesATakenSlugANumber();
    void registerRefuses_data();
    void registerRefuses();

    void fcmTokenIsStored();
    void notificationSettingsAreStored();
    void notificationSettingsNeedAllThreeBooleans_data();
    void notificationSettingsNeedAllThreeBooleans();

private:
    QString signIn(const QString& phone, const std::string& password);

    // The client is built from a reference to the server, so the server is declared first and is
    // destroyed last if cleanup() has not already emptied both.
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void TestDevServerAuth::init() {
    m_server = std::make_unique<DevServer>();
    // A result of 0 from start() counts as failure. QVERIFY then leaves init() before the client
    // exists, and Qt Test skips the test function, so no test runs with a null m_client.
    QVERIFY(m_server->start() != 0);
    m_client = std::make_unique<TestClient>(*m_server);
}

void TestDevServerAuth::cleanup() {
    // The client goes first because it was created from *m_server and should not outlive it.
    m_client.reset();
    m_server.reset();
}

// Hands back the token without giving it to m_client, so that a test can hold several tokens and
// choose one with setToken(). Any status other than 200 yields an empty text, which callers check
// before they use it.
QString TestDevServerAuth::signIn(const QString& phone, const std::string& password) {
    const auto reply = m_client->post("/login-phone",
                                      Json{{"phone", phone.toStdString()}, {"password", password}});
    return reply.status == 200 ? text(reply.json()["token"]) : QString();
}

void TestDevServerAuth::signInWithTheRightPassword_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("role");
    QTest::newRow("admin") << "905550000001"
                           << "admin123"
                           << "admin";
    QTest::newRow("editor") << "905550000002"
                            << "editor123"
                            << "editor";
    QTest::newRow("waiter") << "905550000003"
                            << "waiter123"
                            << "waiter";
    QTest::newRow("kitchen") << "905550000004"
                             << "kitchen123"
                             << "kitchen";
}

// Runs once for each seeded role and fixes the shape of the answer as well as its status: a token
// beside a user, with the restaurant nested inside the user.
void TestDevServerAuth::signInWithTheRightPassword() {
    QFETCH(QString, phone);
    QFETCH(QString, password);
    QFETCH(QString, role);

    const auto reply = m_client->post(
        "/login-phone", Json{{"phone", phone.toStdString()}, {"password", password.toStdString()}});
    QCOMPARE(reply.status, 200);
    const Json body = reply.json();
    // The token has to be exactly 64 lowercase hexadecimal digits; the anchors make a longer text
    // that merely contains such a run fail.
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(text(body["token"])).hasMatch());

    // Every key the sign-in screens and the user model read, with the type they expect.
    const Json& user = body["user"];
    QVERIFY(user["id"].is_number_integer());
    // Comparing with a Json value checks the type along with the number, so the text "1" would not
    // pass here.
    QCOMPARE(user["restaurant_id"], Json(1));
    QVERIFY(user["name"].is_string());
    QVERIFY(user["email"].is_string());
    QCOMPARE(text(user["role"]), role);
    QCOMPARE(user["is_active"], Json(true));
    // The user record goes out to the client, so the password must not appear in it under its own
    // key.
    QVERIFY(!user.contains("password"));
    const Json& restaurant = user["restaurant"];
    QCOMPARE(restaurant["id"], Json(1));
    QVERIFY(restaurant["name"].is_string());
    QVERIFY(restaurant["slug"].is_string());
    QCOMPARE(restaurant["allow_customer_orders"], Json(true));
}

// A readable body with wrong credentials gives 401 and names no field, hence the empty third
// column. A body that lacks a required key gives 422 and names that key.
void TestDevServerAuth::signInIsRefused_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("field");
    QTest::newRow("wrong password")
        << QByteArray(R"({"phone":"905550000001","password":"admin124"})") << 401 << "";
    QTest::newRow("unknown phone")
        << QByteArray(R"({"phone":"905559999999","password":"admin123"})") << 401 << "";
    // The screen adds 90 itself; the backend compares the number as sent.
    QTest::newRow("phone without 90")
        << QByteArray(R"({"phone":"5550000001","password":"admin123"})") << 401 << "";
    QTest::newRow("phone with leading 0")
        << QByteArray(R"({"phone":"05550000001","password":"admin123"})") << 401 << "";
    QTest::newRow("no password") << QByteArray(R"({"phone":"905550000001"})") << 422 << "password";
    QTest::newRow("no phone") << QByteArray(R"({"password":"admin123"})") << 422 << "phone";
}

void TestDevServerAuth::signInIsRefused() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, field);

    // The row's bytes are sent as they stand, so a missing key is really missing from the request.
    const auto reply = m_client->send("POST", "/login-phone", body, "application/json");
    QCOMPARE(reply.status, status);
    const Json answer = reply.json();
    QVERIFY(answer["message"].is_string());
    QVERIFY(!answer.contains("token"));
    // Field errors have the form {"errors": {"phone": ["text"]}}: an object keyed by field, each
    // entry a list of texts. The rows with 401 skip this step because they expect no field.
    if (!field.isEmpty()) {
        QVERIFY(answer["errors"][field.toStdString()].is_array());
        QVERIFY(answer["errors"][field.toStdString()][0].is_string());
    }
    // A refused sign-in must leave no token behind for the administrator, whose number most of the
    // rows use in some form. The server is new for each row, so the count starts at 0.
    QCOMPARE(m_server->store().tokenCount(1), 0);
}

void TestDevServerAuth::signInIsLoggedWithoutChangingTheBody() {
    const QByteArray body = R"({"phone":"905550000001","password":"admin123"})";
    m_client->send("POST", "/login-phone", body, "application/json");

    const auto logged = m_server->lastRequest("POST", "/login-phone");
    QVERIFY(logged);
    // The comparison is byte for byte. A log that parsed the body and wrote it out again with
    // other spacing or another key order would fail.
    QCOMPARE(logged->body, body);
    // The log is searched by the path without the prefix, but the entry's target keeps the /api
    // that was in the request line.
    QCOMPARE(logged->target, QStringLiteral("/api/login-phone"));
    QCOMPARE(logged->header("content-type"), QByteArray("application/json"));
    QCOMPARE(logged->status, 200);
}

// Walks through three reasons for a 401: no token, a token the server never issued, and a real
// token whose account has been switched off.
void TestDevServerAuth::meNeedsAValidToken() {
    auto reply = m_client->get("/me");
    QCOMPARE(reply.status, 401);
    // The whole body is compared, so an additional key beside the message would fail too.
    QCOMPARE(reply.json(), Json({{"message", "Unauthenticated."}}));

    // This has the length and the characters of a real token, so the refusal must come from its
    // being unknown and not from its shape.
    m_client->setToken(QString(64, 'a'));
    QCOMPARE(m_client->get("/me").status, 401);

    const QString token = signIn(kWaiterPhone, "waiter123");
    QVERIFY(!token.isEmpty());
    m_client->setToken(token);
    reply = m_client->get("/me");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json()["user"]["id"], Json(3));
    QCOMPARE(reply.json()["user"]["role"], Json("waiter"));

    // A deactivated account's tokens stop working at once.
    (*m_server->store().user(3))["is_active"] = false;
    // The same token gave 200 a moment ago, and only the user record has changed since. The check
    // therefore has to look at the account on each request; a decision remembered from sign-in
    // would still let it through.
    QCOMPARE(m_client->get("/me").status, 401);
}

// Two sign-ins of one account must give two different tokens, or ending one session would end the
// other as well.
void TestDevServerAuth::logoutEndsOnlyThatToken() {
    const QString first = signIn(kAdminPhone, "admin123");
    const QString second = signIn(kAdminPhone, "admin123");
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);

    m_client->setToken(first);
    QCOMPARE(m_client->post("/logout").status, 200);
    // The client still sends the first token here, so the 401 shows that the server has forgotten
    // it. The second logout fails for the same reason, since that route needs a valid token
    // itself.
    QCOMPARE(m_client->get("/me").status, 401);
    QCOMPARE(m_client->post("/logout").status, 401);

    m_client->setToken(second);
    QCOMPARE(m_client->get("/me").status, 200);
}

void TestDevServerAuth::requestOtpIssuesASixDigitCode() {
    // Taken before the request, so the server's own clock reading cannot be earlier. Together with
    // the time read afterwards it encloses the expiry from both sides.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // A spy records only signals sent after it was created, so it has to exist before the request.
    QSignalSpy issued(m_server.get(), &DevServer::otpIssued);
    const auto reply = m_client->post("/request-otp", Json{{"phone", kWaiterPhone.toStdString()}});
    QCOMPARE(reply.status, 200);

    QCOMPARE(m_server->issuedCodes().size(), 1);
    const auto code = m_server->issuedCodes().first();
    QCOMPARE(code.phone, kWaiterPhone);
    QVERIFY(QRegularExpression("^[0-9]{6}$").match(code.code).hasMatch());
    // A code lives 300 seconds, and the two bounds leave one second of slack on each side: not
    // before the start plus 299, not after the present plus 301.
    QVERIFY(code.expiresAt >= before.addSecs(299));
    QVERIFY(code.expiresAt <= QDateTime::currentDateTimeUtc().addSecs(301));
    QCOMPARE(m_server->lastCode(kWaiterPhone), code.code);
    QCOMPARE(issued.size(), 1);
    // The second argument of the signal carries the code, the same text that issuedCodes() and
    // lastCode() give.
    QCOMPARE(issued.first().at(1).toString(), code.code);
    // The code goes to the log and the console only, never into the answer.
    QVERIFY(!reply.body.contains(code.code.toUtf8()));

    // An empty object has no phone, and that is a field error, unlike a well-formed number that
    // belongs to nobody.
    QCOMPARE(m_client->post("/request-otp", Json::object()).status, 422);
}

// An unknown number gets the same 200 as a known one, so the status cannot show the difference.
// The test has to look at the list of issued codes to see that nothing was made.
void TestDevServerAuth::requestOtpForAnUnknownPhoneIssuesNothing() {
    const auto reply = m_client->post("/request-otp", Json{{"phone", "905559999999"}});
    QCOMPARE(reply.status, 200);
    QVERIFY(m_server->issuedCodes().isEmpty());
}

void TestDevServerAuth::verifyOtpAcceptsTheIssuedCodeOnce() {
    m_client->post("/request-otp", Json{{"phone", kWaiterPhone.toStdString()}});
    const std::string code = m_server->lastCode(kWaiterPhone).toStdString();
    // The issued code differs from run to run, so a fixed wrong guess could happen to be right. If
    // the code is 000000 the guess becomes 000001; otherwise it is 000000.
    const std::string wrong = code == "000000" ? "000001" : "000000";

    auto reply =
        m_client->post("/verify-otp", Json{{"phone", kWaiterPhone.toStdString()}, {"code", wrong}});
    // One wrong guess is refused but does not use up the code: the right one is still accepted in
    // the next step.
    QCOMPARE(reply.status, 422);
    QVERIFY(reply.json()["errors"]["code"].is_array());

    reply =
        m_client->post("/verify-otp", Json{{"phone", kWaiterPhone.toStdString()}, {"code", code}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json()["user"]["role"], Json("waiter"));
    m_client->setToken(text(reply.json()["token"]));
    QCOMPARE(m_client->get("/me").status, 200);

    // Sends the accepted request again unchanged. It must fail now, because the first success
    // consumed the code.
    reply =
        m_client->post("/verify-otp", Json{{"phone", kWaiterPhone.toStdString()}, {"code", code}});
    QCOMPARE(reply.status, 422);
}

void TestDevServerAuth::verifyOtpRefusesAnExpiredCode() {
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The lambda holds now by reference, so moving the local variable moves the store's time and
    // the test need not wait five minutes. The clock is replaced before the code is requested, so
    // that its expiry is counted from the same time.
    m_server->store().setClock([&now] { return now; });
    m_client->post("/request-otp", Json{{"phone", kWaiterPhone.toStdString()}});
    const std::string code = m_server->lastCode(kWaiterPhone).toStdString();

    // One second beyond the 300 that a code lives.
    now = now.addSecs(301);
    const auto reply =
        m_client->post("/verify-otp", Json{{"phone", kWaiterPhone.toStdString()}, {"code", code}});
    QCOMPARE(reply.status, 422);
}

void TestDevServerAuth::verifyOtpRefusesAReplacedCode() {
    m_client->post("/request-otp", Json{{"phone", kWaiterPhone.toStdString()}});
    const std::string first = m_server->lastCode(kWaiterPhone).toStdString();
    m_client->post("/request-otp", Json{{"phone", kWaiterPhone.toStdString()}});
    const std::string second = m_server->lastCode(kWaiterPhone).toStdString();
    // The list keeps both codes although only the newer one can still be used; it records what was
    // issued, not what is valid.
    QCOMPARE(m_server->issuedCodes().size(), 2);
    // With two equal codes the first post would be accepted, and the test would fail although the
    // server did nothing wrong.
    if (first == second) QSKIP("both draws gave the same code");

    // The old code is tried first, because a success with the new one would consume it and leave
    // nothing to show. The refusal must not harm the second code, which has to work straight
    // afterwards.
    QCOMPARE(
        m_client->post("/verify-otp", Json{{"phone", kWaiterPhone.toStdString()}, {"code", first}})
            .status,
        422);
    QCOMPARE(
        m_client->post("/verify-otp", Json{{"phone", kWaiterPhone.toStdString()}, {"code", second}})
            .status,
        200);
}

// Five misses are enough to make even the right code useless. seededCodesWork shows that this same
// code gives 200 on a new server, so the final 422 can only come from the failed tries.
void TestDevServerAuth::fiveWrongCodesKillTheCode() {
    // The seeded waiter code is 333333.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(m_client
                     ->post("/verify-otp",
                            Json{{"phone", kWaiterPhone.toStdString()}, {"code", "999999"}})
                     .status,
                 422);
    }
    QCOMPARE(
        m_client
            ->post("/verify-otp", Json{{"phone", kWaiterPhone.toStdString()}, {"code", "333333"}})
            .status,
        422);
}

void TestDevServerAuth::seededCodesWork_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("role");
    QTest::newRow("admin") << "905550000001"
                           << "111111"
                           << "admin";
    QTest::newRow("editor") << "905550000002"
                            << "222222"
                            << "editor";
    QTest::newRow("waiter") << "905550000003"
                            << "333333"
                            << "waiter";
    QTest::newRow("kitchen") << "905550000004"
                             << "444444"
                             << "kitchen";
}

// No code is requested first: the seed brings one for each of the four accounts, ready to use on a
// server that has just started.
void TestDevServerAuth::seededCodesWork() {
    QFETCH(QString, phone);
    QFETCH(QString, code);
    QFETCH(QString, role);
    const auto reply = m_client->post(
        "/verify-otp", Json{{"phone", phone.toStdString()}, {"code", code.toStdString()}});
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.json()["token"].is_string());
    QCOMPARE(text(reply.json()["user"]["role"]), role);
}

void TestDevServerAuth::registerCreatesRestaurantAndAdministrator() {
    const auto reply = m_client->post("/register", signUp("905321234567"));
    QCOMPARE(reply.status, 201);
    const Json body = reply.json();
    // A reference into body, so body has to stay alive for as long as user is read.
    const Json& user = body["user"];
    QCOMPARE(user["role"], Json("admin"));
    QCOMPARE(user["name"], Json("Can Öztürk"));
    QVERIFY(user["email"].is_string());
    QVERIFY(user["id"].is_number_integer());
    QCOMPARE(user["restaurant"]["name"], Json("Köşe Lokantası"));
    // The slug is the name in lower case with the Turkish letters turned into plain ones and the
    // space into a hyphen: ö gives o, ş gives s and the dotless ı gives i.
    QCOMPARE(user["restaurant"]["slug"], Json("kose-lokantasi"));
    QCOMPARE(user["restaurant_id"], user["restaurant"]["id"]);

    // Registering signs the new administrator in as well, so the returned token must work without
    // a separate sign-in.
    m_client->setToken(text(body["token"]));
    QCOMPARE(m_client->get("/me").json()["user"]["id"], user["id"]);

    // The new account signs in like any other.
    m_client->setToken({});
    QVERIFY(!signIn("905321234567", "secret1").isEmpty());
}

// The seeded restaurant already holds demo-restoran. The name is still accepted, and its slug gets
// a number that starts at 2, not 1.
void TestDevServerAuth::registerGivesATakenSlugANumber() {
    const auto reply =
        m_client->post("/register", signUp("905321234567", "secret1", "", "Can", "Demo Restoran"));
    QCOMPARE(reply.status, 201);
    QCOMPARE(reply.json()["user"]["restaurant"]["slug"], Json("demo-restoran-2"));
}

void TestDevServerAuth::registerRefuses_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("field");

    // Turns each body into bytes in advance, so that all rows share one column type, including the
    // last, where a key is removed.
    auto dump = [](const Json& j) { return QByteArray::fromStdString(j.dump()); };
    QTest::newRow("taken phone") << dump(signUp("905550000003")) << "phone";
    QTest::newRow("short phone") << dump(signUp("905321234")) << "phone";
    QTest::newRow("password of 5") << dump(signUp("905321234567", "abcde")) << "password";
    QTest::newRow("confirmation differs")
        << dump(signUp("905321234567", "secret1", "secret2")) << "password";
    // The screen sends a name of blanks as an empty text.
    QTest::newRow("empty name") << dump(signUp("905321234567", "secret1", "", "")) << "name";
    // Removing the key tests a missing field, whereas the row before sends an empty one. Both must
    // be refused under the name of the field.
    Json noRestaurant = signUp("905321234567");
    noRestaurant.erase("restaurant_name");
    QTest::newRow("no restaurant name") << dump(noRestaurant) << "restaurant_name";
}

void TestDevServerAuth::registerRefuses() {
    QFETCH(QByteArray, body);
    QFETCH(QString, field);
    // Counted before the request, so that a refusal which had already created the restaurant or
    // the user would show in the comparison at the end.
    const int restaurants = int(m_server->store().collection("restaurants").size());
    const int users = int(m_server->store().collection("users").size());

    const auto reply = m_client->send("POST", "/register", body, "application/json");
    QCOMPARE(reply.status, 422);
    const Json answer = reply.json();
    const Json& messages = answer["errors"][field.toStdString()];
    QVERIFY(messages.is_array() && !messages.empty());
    QVERIFY(messages[0].is_string());
    // Each row spoils one thing, so exactly one field may be reported. The size_t is there because
    // QCOMPARE wants both sides to have the same type.
    QCOMPARE(answer["errors"].size(), size_t(1));
    // The message at the top repeats the first text of the field's list, so a client that shows
    // only the message still tells the user what is wrong.
    QCOMPARE(answer["message"], messages[0]);

    QCOMPARE(int(m_server->store().collection("restaurants").size()), restaurants);
    QCOMPARE(int(m_server->store().collection("users").size()), users);
}

void TestDevServerAuth::fcmTokenIsStored() {
    QCOMPARE(m_client->post("/fcm-token", Json{{"fcm_token", "device-1"}}).status, 401);

    m_client->setToken(signIn(kAdminPhone, "admin123"));
    QCOMPARE(m_client->post("/fcm-token", Json{{"fcm_token", "device-1"}}).status, 200);
    // Looks at the stored record directly, because the answers leave this key out, as the last
    // check of this test shows.
    QCOMPARE((*m_server->store().user(1))["fcm_token"], Json("device-1"));
    QCOMPARE(m_client->post("/fcm-token", Json::object()).status, 422);
    QVERIFY(!m_client->get("/me").json()["user"].contains("fcm_token"));
}

void TestDevServerAuth::notificationSettingsAreStored() {
    const Json settings{
        {"order_notifications", true}, {"sound_enabled", false}, {"badge_enabled", true}};
    // The body is the valid one used again below, so the missing token is the sole reason for this
    // refusal.
    QCOMPARE(m_client->put("/notification-settings", settings).status, 401);

    m_client->setToken(signIn(kAdminPhone, "admin123"));
    QCOMPARE(m_client->put("/notification-settings", settings).status, 200);
    // The three values are kept together as one object under a single key, and a false has to be
    // stored as false, not left out.
    QCOMPARE((*m_server->store().user(1))["notification_settings"], settings);
}

// No conversion is allowed: the text "false" and the number 1 are refused just like a missing key,
// and the error names the setting concerned.
void TestDevServerAuth::notificationSettingsNeedAllThreeBooleans_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("field");
    QTest::newRow("missing badge")
        << QByteArray(R"({"order_notifications":true,"sound_enabled":false})") << "badge_enabled";
    QTest::newRow("sound as text")
        << QByteArray(
               R"({"order_notifications":true,"sound_enabled":"false","badge_enabled":true})")
        << "sound_enabled";
    QTest::newRow("orders as number")
        << QByteArray(R"({"order_notifications":1,"sound_enabled":false,"badge_enabled":true})")
        << "order_notifications";
}

void TestDevServerAuth::notificationSettingsNeedAllThreeBooleans() {
    QFETCH(QByteArray, body);
    QFETCH(QString, field);
    m_client->setToken(signIn(kAdminPhone, "admin123"));
    const auto reply = m_client->send("PUT", "/notification-settings", body, "application/json");
    QCOMPARE(reply.status, 422);
    QVERIFY(reply.json()["errors"].contains(field.toStdString()));
    // Two of the three settings are valid in each row, yet nothing may be stored. The body is
    // accepted or refused as a whole.
    QVERIFY(!(*m_server->store().user(1)).contains("notification_settings"));
}

// Supplies main() with an application object, which Qt's networking needs for its event loop. The
// .moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDevServerAuth)
#include "tst_devserver_auth.moc"
