/*
 * Checks how JSON answers become users and restaurants, how they are written back, and how deep a
 * JSON value may nest. Text goes through json::parse, which gives nothing for a body it refuses;
 * the models then read the parsed value and throw JsonTypeError when a required field is missing
 * or has the wrong type. The nesting tests hold the parser and json::nestedDeeperThan to the same
 * limit.
 */
#include <QtTest>

#include "core/json/json.h"
#include "core/models/user_model.h"

class TestModels : public QObject {
    Q_OBJECT

    static QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }
    // Builds one map inside another around a 0: depth 2 gives {"k":{"k":0}}. The number adds no
    // level, so the depth equals the number of maps, as it equals the number of lists in nested().
    static QByteArray nestedMaps(int depth) {
        QByteArray body;
        for (int i = 0; i < depth; ++i) body += "{\"k\":";
        return body + "0" + QByteArray(depth, '}');
    }

private Q_SLOTS:
    // A role that is absent, null or unknown falls back to waiter, but id, name and email are
    // strict about presence or type wherever a row tests them. Rows that are not readable leave
    // role and hasRestaurant blank, since the test returns before using them.
    void readUser_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("hasRestaurant");

        QTest::newRow("full")
            << R"({"id":1,"restaurant_id":3,"name":"A","email":"a@b.c","role":"kitchen","is_active":false,
            "restaurant":{"id":3,"name":"R","slug":"r"}})"
            << true << "kitchen" << true;
        // Role words are matched with their case, so ADMIN is an unknown word and gets the waiter
        // role, not the admin one.
        QTest::newRow("role in capitals reads as waiter")
            << R"({"id":1,"name":"A","email":"e","role":"ADMIN"})" << true << "waiter" << false;
        QTest::newRow("missing role reads as waiter")
            << R"({"id":1,"name":"A","email":"e"})" << true << "waiter" << false;
        QTest::newRow("null role reads as waiter")
            << R"({"id":1,"name":"A","email":"e","role":null})" << true << "waiter" << false;
        QTest::newRow("no email") << R"({"id":1,"name":"A","role":"admin"})" << false << ""
                                  << false;
        QTest::newRow("email null")
            << R"({"id":1,"name":"A","email":null})" << false << "" << false;
        QTest::newRow("id as text")
            << R"({"id":"1","name":"A","email":"e"})" << false << "" << false;
        // JSON keeps integers and reals apart, so 1.0 is refused as an id although its value is
        // whole.
        QTest::newRow("id as real")
            << R"({"id":1.0,"name":"A","email":"e"})" << false << "" << false;
        QTest::newRow("is_active as number")
            << R"({"id":1,"name":"A","email":"e","is_active":1})" << false << "" << false;
        // A fault inside the nested restaurant makes the whole user unreadable; the restaurant is
        // not silently dropped.
        QTest::newRow("restaurant without slug")
            << R"({"id":1,"name":"A","email":"e","restaurant":{"id":3,"name":"R"}})" << false << ""
            << false;
    }
    void readUser() {
        QFETCH(QString, body);
        QFETCH(bool, readable);
        QFETCH(QString, role);
        QFETCH(bool, hasRestaurant);
        // The rows vary the fields, not the syntax: each body must be valid JSON, because the
        // result is dereferenced unchecked.
        const Json j = *json::parse(body.toUtf8());
        if (!readable) {
            // Passes only for this exception type; no exception, or a different one, fails the
            // row.
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserModel::fromJson(j));
            return;
        }
        const UserModel user = UserModel::fromJson(j);
        QCOMPARE(userRoleWire(user.role), role);
        QCOMPARE(user.restaurant.has_value(), hasRestaurant);
    }

    void restaurantDefaults() {
        const auto r = RestaurantModel::fromJson(*json::parse(R"({"id":3,"name":"R","slug":"r"})"));
        QCOMPARE(r.allowCustomerOrders, false);
        QCOMPARE(r.isActive, true);
        QVERIFY(!r.logo);
        QVERIFY(!r.settings);
    }

    // The input has its keys in another order and leaves some out. The output follows the model's
    // own order, writes absent values as null and fills in is_active as true. Comparing text, not
    // parsed values, is what makes the order count.
    void writeBackKeepsKeyOrderAndWireRole() {
        const auto user = UserModel::fromJson(
            *json::parse(R"({"email":"e","id":7,"name":"K","role":"kitchen"})"));
        const Json out = user.toJson();
        QCOMPARE(
            QString::fromStdString(out.dump()),
            QStringLiteral(
                R"({"id":7,"restaurant_id":null,"name":"K","email":"e","role":"kitchen","is_active":true,"restaurant":null})"));
        QCOMPARE(userRoleString(UserRole::kitchen), QStringLiteral("UserRole.kitchen"));
    }

    // Numbers keep the kind they were sent as: 12.0 is not shortened to 12, and 0.1 does not grow
    // extra digits. A text is shown without its quotes and otherwise untouched.
    void asReceived_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("integer") << "13"
                                 << "13";
        QTest::newRow("whole real keeps its point") << "12.0"
                                                    << "12.0";
        QTest::newRow("real") << "12.5"
                              << "12.5";
        QTest::newRow("shortest form") << "0.1"
                                       << "0.1";
        QTest::newRow("negative") << "-4"
                                  << "-4";
        QTest::newRow("text unchanged") << "\"45.00\""
                                        << "45.00";
    }
    void asReceived() {
        QFETCH(QString, body);
        QFETCH(QString, shown);
        QCOMPARE(json::asReceived(*json::parse(body.toUtf8())), shown);
    }

    void nesting_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("readable");
        // The limit is inclusive, for lists and maps alike: a depth equal to it is read, one more
        // is refused.
        const int limit = json::maxDepth;
        QTest::newRow("at the limit") << nested(limit) << true;
        QTest::newRow("one level beyond") << nested(limit + 1) << false;
        QTest::newRow("maps at the limit") << nestedMaps(limit) << true;
        QTest::newRow("maps one level beyond") << nestedMaps(limit + 1) << false;
        // Growing the outer map copied the nested member once per level.
        QTest::newRow("a deep member before a second key")
            << QByteArray("{\"a\":" + nested(70000) + ",\"b\":0}") << false;
        QTest::newRow("brackets inside a text do not nest")
            << QByteArray("{\"a\":\"" + QByteArray(2000, '[') + "\",\"b\":0}") << true;
        // The body starts with [ and a text whose first character is an escaped quote. A depth
        // count that took this quote for the end of the text would count the 2000 braces after it
        // as levels.
        QTest::newRow("an escaped quote does not end the text")
            << QByteArray("[\"\\\"" + QByteArray(2000, '{') + "\"]") << true;
        // The text is a single escaped backslash, so the quote after it does end the text. The
        // lists that follow count, and with the outer list they reach limit + 1. Taking that quote
        // for an escaped one would hide them.
        QTest::newRow("a text ending in a backslash")
            << QByteArray("[\"\\\\\"," + nested(limit) + "]") << false;
    }
    void nesting() {
        QFETCH(QByteArray, body);
        QFETCH(bool, readable);
        const std::optional<Json> parsed = json::parse(body);
        QCOMPARE(parsed.has_value(), readable);
        // Whatever the parser lets through must also pass the separate check at its default limit.
        if (parsed) QVERIFY(!json::nestedDeeperThan(*parsed));
    }

    // Values built in the program may nest deeper than any answer; writing one stays on
    // the stack's safe side.
    void deepValuesAreNotWritten() {
        // Uses the parse of the Json type itself, which does not apply the limit of json::parse,
        // to get a value 100000 levels deep.
        const Json deep = Json::parse(nested(100000));
        QVERIFY(json::nestedDeeperThan(deep));
        // The given limit is itself allowed: 100000 levels are not deeper than 100000, but they
        // are deeper than 99999.
        QVERIFY(!json::nestedDeeperThan(deep, 100000));
        QVERIFY(json::nestedDeeperThan(deep, 99999));
        // A value that is too deep comes back as an empty text, whereas the three lists below are
        // written out in full.
        QCOMPARE(json::asReceived(deep), QString());
        const Json flat = Json::parse(nested(3));
        QCOMPARE(json::asReceived(flat), QStringLiteral("[[[]]]"));
        // A plain number has no levels at all, so it passes even a limit of 0.
        QVERIFY(!json::nestedDeeperThan(Json(5), 0));
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
