/*
 * Pins down the rules of the table, menu and administrator home helpers by feeding them small JSON
 * texts or plain values and comparing what comes back. QtTest runs the private slots one after
 * another; a slot with a partner named with "_data" runs once for each row that partner adds,
 * fetching its columns by name and type. The slots share no state, so their order does not matter
 * and each builds its own records. JSON texts go through Json::parse directly, and request bodies
 * are compared as dumped text, so key order and spacing count as well.
 */
#include <QtTest>

#include "core/models/menu_models.h"
#include "core/models/order_model.h"
#include "core/models/table_model.h"
#include "features/admin/home/domain/admin_home_rules.h"

// The table, table-category and menu records, the table order, the reorder body, the
// currency symbols and the administrator home's list and counter rules.
class TestAdminModels : public QObject {
    Q_OBJECT

    static Json parse(const char* text) { return Json::parse(text); }

    // Lists the table names in their present order, so that a sort can be checked against a plain
    // list of strings. A record without "name" gives the text of Json(""), which keeps its place
    // in the list instead of being skipped.
    static QStringList names(const Json& tables) {
        QStringList out;
        for (const Json& t : tables) out << json::display(t.value("name", Json("")));
        return out;
    }

private Q_SLOTS:
    void tableNameNumber_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("number");
        QTest::newRow("plain") << "Masa 10" << qint64(10);
        // Digits are gathered from the whole name and joined: the 1 and the 2 of "A1B2" read as
        // 12, not as 1 or 3.
        QTest::newRow("digits apart") << "A1B2" << qint64(12);
        QTest::newRow("leading zero") << "Masa 02" << qint64(2);
        QTest::newRow("no digits") << "Bar" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("largest 64-bit") << "9223372036854775807" << qint64(9223372036854775807LL);
        // One more than the largest qint64. The result falls back to 0, the same as a name with no
        // digits, rather than wrapping to a negative number.
        QTest::newRow("beyond 64 bits") << "Masa 9223372036854775808" << qint64(0);
        QTest::newRow("twenty digits") << "99999999999999999999" << qint64(0);
        // Longer than the nineteen digits of the largest qint64, yet it reads as 7: the value
        // decides whether a number fits, not how many digits are written.
        QTest::newRow("zeros before a small number") << "000000000000000000000000007" << qint64(7);
        // Only ASCII digits count: Arabic-Indic digits are letters to this rule.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("طاولة ٣") << qint64(0);
        QTest::newRow("fullwidth digit") << QString::fromUtf8("Masa ３") << qint64(0);
    }
    void tableNameNumber() {
        QFETCH(QString, name);
        QFETCH(qint64, number);
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it inside the class.
        QCOMPARE(::tableNameNumber(name), number);
    }

    void tableOrder_data() {
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QStringList>("expected");
        // The number decides first: Bar has none and counts as 0, then 2, 2 and 10. "Masa 02" and
        // "Masa 2" tie at 2, so their text settles it, and "0" comes before "2".
        QTest::newRow("numbers then text")
            << R"([{"name":"Masa 10"},{"name":"Masa 2"},{"name":"Bar"},{"name":"Masa 02"}])"
            << QStringList{"Bar", "Masa 02", "Masa 2", "Masa 10"};
        // 3 comes before 4. The text alone would also put "Bahçe" first, so the row on its own
        // does not tell the two rules apart; the next one does.
        QTest::newRow("number before word") << R"([{"name":"Masa 4"},{"name":"Bahçe 3"}])"
                                            << QStringList{QString::fromUtf8("Bahçe 3"), "Masa 4"};
        // "A1B2" counts as 12 and lands between 11 and 13, although its text would put it first.
        QTest::newRow("digits anywhere")
            << R"([{"name":"A1B2"},{"name":"Masa 11"},{"name":"Masa 13"}])"
            << QStringList{"Masa 11", "A1B2", "Masa 13"};
        // "Masa 0" has the number 0 just as the names without digits do, so the three tie and fall
        // into text order, with "Masa 0" between "Bar" and "Teras".
        QTest::newRow("no digits first, in text order")
            << R"([{"name":"Teras"},{"name":"Masa 1"},{"name":"Bar"},{"name":"Masa 0"}])"
            << QStringList{"Bar", "Masa 0", "Teras", "Masa 1"};
        // The twenty-digit name overflows to 0, ties with "Bar" and comes after it by text, yet
        // still ahead of "Masa 1".
        QTest::newRow("too large counts as 0")
            << R"([{"name":"Masa 1"},{"name":"Masa 99999999999999999999"},{"name":"Bar"}])"
            << QStringList{"Bar", "Masa 99999999999999999999", "Masa 1"};
        // Plain code-unit order: capitals before small letters, "İ" after "z".
        QTest::newRow("code-unit order")
            << R"([{"name":"bahçe 1"},{"name":"İç 1"},{"name":"Zemin 1"}])"
            << QStringList{"Zemin 1", QString::fromUtf8("bahçe 1"), QString::fromUtf8("İç 1")};
        // The record that has only an id sorts as an empty name with number 0, and the empty text
        // comes before "A".
        QTest::newRow("missing name is empty")
            << R"([{"name":"Masa 1"},{"id":3},{"name":"A"}])" << QStringList{"", "A", "Masa 1"};
    }
    void tableOrder() {
        QFETCH(QString, tables);
        QFETCH(QStringList, expected);
        Json list = Json::parse(tables.toStdString());
        // Sorts the list in place, so the names are read from the same object afterwards.
        sortTables(list);
        QCOMPARE(names(list), expected);
    }

    void tableRecord() {
        const TableModel full(parse(
            R"({"id":7,"name":"Masa 7","number":7,"table_category_id":2,"category":{"id":2,"name":"Bahçe"},"status":"occupied"})"));
        QCOMPARE(full.id(), 7);
        QCOMPARE(full.name(), QStringLiteral("Masa 7"));
        // The record holds the JSON number 7 and the model gives it as text; a number such as
        // "A3", checked below, could not be held as an integer.
        QCOMPARE(full.number(), QStringLiteral("7"));
        QCOMPARE(full.tableCategoryId(), 2);
        QCOMPARE(full.categoryName(), QString::fromUtf8("Bahçe"));
        QVERIFY(full.isOccupied());
        QCOMPARE(TableModel::path(7), QStringLiteral("/tables/7"));

        // A table nobody marked is free; a null category is no category.
        const TableModel bare(
            parse(R"({"id":1,"category":null,"table_category_id":null,"number":"A3"})"));
        QCOMPARE(bare.status(), QStringLiteral("available"));
        QVERIFY(!bare.isOccupied());
        // A null value and a missing key come out alike: "category" is null here and "name" is not
        // in the record at all, and both test as absent.
        QVERIFY(!bare.category());
        QVERIFY(!bare.tableCategoryId());
        QCOMPARE(bare.number(), QStringLiteral("A3"));
        QVERIFY(!bare.name());

        const TableCategoryModel category(parse(R"({"id":3,"name":"Teras"})"));
        QCOMPARE(category.id(), 3);
        QCOMPARE(category.name(), QStringLiteral("Teras"));
        QCOMPARE(TableCategoryModel::path(3), QStringLiteral("/table-categories/3"));
    }

    void tableBodies() {
        QCOMPARE(TableRequest({QStringLiteral("Masa 1"), 2}).toJson().dump(),
                 R"({"name":"Masa 1","table_category_id":2})");
        // Without a category the key is still sent, as null.
        QCOMPARE(TableRequest({QStringLiteral("Bar"), std::nullopt}).toJson().dump(),
                 R"({"name":"Bar","table_category_id":null})");
        // The expected bytes spell "ç" in UTF-8 as C3 A7. The literal is split before the "e"
        // because a hex escape takes in every hex digit that follows, and "e" is one, so \xA7e
        // would be read as a single escape.
        QCOMPARE(TableCategoryRequest{QString::fromUtf8("Bahçe")}.toJson().dump(),
                 "{\"name\":\"Bah\xC3\xA7"
                 "e\"}");
    }

    // "start" and "end" set up the range, "change" names the bound that is then moved, and "value"
    // is where it is moved to. The count takes in both ends, so 4 to 10 gives 10 - 4 + 1 = 7.
    void bulkRange_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expectedStart");
        QTest::addColumn<int>("expectedEnd");
        QTest::addColumn<int>("count");
        // Moving the start past the end does not fail or swap the two: the end follows, leaving
        // 250 to 250, a single table.
        QTest::newRow("start above end pulls end") << 1 << 10 << "start" << 250 << 250 << 250 << 1;
        QTest::newRow("end below start pulls start") << 8 << 10 << "end" << 5 << 5 << 5 << 1;
        QTest::newRow("start within") << 1 << 10 << "start" << 4 << 4 << 10 << 7;
        QTest::newRow("whole range") << 1 << 10 << "end" << 300 << 1 << 300 << 300;
        // 301 is cut to 300, the highest number allowed, so the outcome equals that of the row
        // above.
        QTest::newRow("clamped above") << 1 << 10 << "end" << 301 << 1 << 300 << 300;
        // 0 is raised to 1, the lowest number allowed, and the end stays at 10.
        QTest::newRow("clamped below") << 5 << 10 << "start" << 0 << 1 << 10 << 10;
    }
    void bulkRange() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, change);
        QFETCH(int, value);
        QFETCH(int, expectedStart);
        QFETCH(int, expectedEnd);
        QFETCH(int, count);
        // A new range covers 1 to 10 before anything is set.
        BulkTableRange range;
        QCOMPARE(range.start(), 1);
        QCOMPARE(range.end(), 10);
        // In the rows the first start never lies above the first end, so these two calls pull
        // neither bound along; only the change below can do that.
        range.setEnd(end);
        range.setStart(start);
        if (change == QLatin1String("start"))
            range.setStart(value);
        else
            range.setEnd(value);
        QCOMPARE(range.start(), expectedStart);
        QCOMPARE(range.end(), expectedEnd);
        QCOMPARE(range.count(), count);
    }

    void bulkNamesAndBadges() {
        QCOMPARE(bulkTableName(QStringLiteral("Masa"), 1), QStringLiteral("Masa 1"));
        QCOMPARE(bulkTableName(QStringLiteral("Table"), 300), QStringLiteral("Table 300"));
        // Six rows: the first and fifth share indigo, the third and fourth the same amber.
        QCOMPARE(tableCategoryBadgeColor(0), QColor(0x63, 0x66, 0xF1));
        QCOMPARE(tableCategoryBadgeColor(1), QColor(0x10, 0xB9, 0x81));
        QCOMPARE(tableCategoryBadgeColor(2), QColor(0xF5, 0x9E, 0x0B));
        QCOMPARE(tableCategoryBadgeColor(3), tableCategoryBadgeColor(2));
        QCOMPARE(tableCategoryBadgeColor(4), tableCategoryBadgeColor(0));
        // The sixth row repeats the second, so the six rows hold three different colours.
        QCOMPARE(tableCategoryBadgeColor(5), tableCategoryBadgeColor(1));
    }

    void menuRecords() {
        const CategoryModel category(parse(
            R"({"id":4,"name":"Tatlılar","icon":"🍰","is_active":false,"sort_order":3,"products_count":2})"));
        QCOMPARE(category.id(), 4);
        QCOMPARE(category.icon(), QString::fromUtf8("🍰"));
        QCOMPARE(category.isActive(), false);
        QCOMPARE(category.sortOrder(), 3);
        QCOMPARE(category.productsCount(), 2);
        QCOMPARE(CategoryModel::path(4), QStringLiteral("/categories/4"));

        const ProductModel product(parse(
            R"({"id":12,"name":"Baklava","price":"95.50","display_price":"€ 3","image":"products/baklava.png","category_id":4,"category":{"name":"Tatlılar"},"is_available":true})"));
        // The price arrives as text and is read as a number here, while priceValue() keeps it as
        // it was sent, with its trailing zero.
        QCOMPARE(product.price(), 95.5);
        QCOMPARE(json::asReceived(*product.priceValue()), QStringLiteral("95.50"));
        // The display price deliberately disagrees with the price of 95.50, which shows that it is
        // read from its own key and not worked out from the price.
        QCOMPARE(json::asReceived(*product.displayPriceValue()), QStringLiteral("€ 3"));
        QCOMPARE(product.categoryId(), 4);
        QCOMPARE(product.categoryName(), QString::fromUtf8("Tatlılar"));
        QCOMPARE(product.isAvailable(), true);
        // Only the ending is compared, so the check does not depend on the address that stands
        // before "/storage".
        QVERIFY(product.imageUrl().endsWith(QStringLiteral("/storage/products/baklava.png")));
        QCOMPARE(ProductModel::path(12), QStringLiteral("/products/12"));

        // Without a display price the price shows; an unparsable price reads 0.
        const ProductModel plain(parse(R"({"id":1,"price":"abc","image":null})"));
        QCOMPARE(plain.price(), 0.0);
        QCOMPARE(json::asReceived(*plain.displayPriceValue()), QStringLiteral("abc"));
        // A null image gives an empty address, not a storage path with nothing after it.
        QVERIFY(plain.imageUrl().isEmpty());
        // With no "price" key there is no value to read, so priceValue() has to be tested before
        // it is dereferenced as above.
        QVERIFY(!ProductModel(parse(R"({"id":1})")).priceValue());
    }

    void reorderBody() {
        const Json list = parse(R"([{"id":5,"name":"b"},{"id":2},{"id":"x9"}])");
        // The place in the list becomes "sort_order", counted from 0. Ids go out as they came, the
        // text "x9" included, and other fields such as "name" are dropped.
        QCOMPARE(
            ReorderRequest::fromRecords(ReorderRequest::categoriesKey, list).toJson().dump(),
            R"({"categories":[{"id":5,"sort_order":0},{"id":2,"sort_order":1},{"id":"x9","sort_order":2}]})");
        // An empty list still sends its key, with an empty array.
        QCOMPARE(
            ReorderRequest::fromRecords(ReorderRequest::productsKey, Json::array()).toJson().dump(),
            R"({"products":[]})");
        // A record without an id (or with a null one) has no place on the backend: it is
        // left out, so the others can still be put in order.
        const Json partly = parse(R"([{"name":"a"},{"id":5},{"id":null},{"id":2}])");
        // Places are counted over the records that are kept. Ids 5 and 2 stand at positions 1 and
        // 3 of the input but are sent as 0 and 1, without gaps.
        QCOMPARE(ReorderRequest::fromRecords(ReorderRequest::productsKey, partly).toJson().dump(),
                 R"({"products":[{"id":5,"sort_order":0},{"id":2,"sort_order":1}]})");
    }

    void currencySymbols_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        // Some codes share a symbol, JPY and CNY or SAR and QAR for instance, so a symbol cannot
        // be turned back into its code.
        const char* rows[][2] = {{"TRY", "₺"},   {"USD", "$"},   {"EUR", "€"},   {"GBP", "£"},
                                 {"AED", "د.إ"}, {"SAR", "﷼"},   {"RUB", "₽"}, {"AZN", "₼"},
                                 {"GEL", "₾"}, {"CHF", "Fr."}, {"JPY", "¥"},   {"CNY", "¥"},
                                 {"KRW", "₩"},   {"INR", "₹"},   {"CAD", "C$"},  {"AUD", "A$"},
                                 {"QAR", "﷼"},   {"KWD", "د.ك"}, {"EGP", "E£"},  {"ILS", "₪"}};
        // The code doubles as the row name, so a failure names the currency it concerns.
        for (const auto& row : rows)
            QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
        // Unknown codes, lower-case ones included, stand for themselves.
        QTest::newRow("unknown") << "SEK"
                                 << "SEK";
        QTest::newRow("lower case") << "try"
                                    << "try";
        QTest::newRow("empty") << ""
                               << "";
    }
    void currencySymbols() {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QCOMPARE(currencySymbol(code), symbol);
    }

    // Three outcomes are told apart: a list, plain or under "data", is returned; a missing or null
    // one counts as empty; another shape is an error. Where "fails" is true the count is not
    // looked at.
    void orderListRule_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("fails");
        QTest::newRow("plain list") << R"({"orders":[{"id":1},{"id":2}]})" << 2 << false;
        QTest::newRow("paginated")
            << R"({"orders":{"current_page":1,"data":[{"id":1},{"id":2}]}})" << 2 << false;
        QTest::newRow("paginated without data") << R"({"orders":{"current_page":1}})" << 0 << false;
        QTest::newRow("paginated with null data") << R"({"orders":{"data":null}})" << 0 << false;
        QTest::newRow("missing") << R"({"message":"ok"})" << 0 << false;
        QTest::newRow("null") << R"({"orders":null})" << 0 << false;
        QTest::newRow("text") << R"({"orders":"none"})" << 0 << true;
        QTest::newRow("data not a list") << R"({"orders":{"data":{"id":1}}})" << 0 << true;
        // The answer itself must be an object: a bare array is refused even though it is a list of
        // orders.
        QTest::newRow("answer not an object") << R"([{"id":1}])" << 0 << true;
    }
    void orderListRule() {
        QFETCH(QString, answer);
        QFETCH(int, count);
        QFETCH(bool, fails);
        const Json body = Json::parse(answer.toStdString());
        // An answer handed over whole gives its list up by the same rule.
        Json handedOver = body;
        if (fails) {
            // Both ways of passing the answer must refuse it, the const one and the one that is
            // moved in.
            QVERIFY_THROWS_EXCEPTION(adminhome::ListShapeError, adminhome::orderListFrom(body));
            QVERIFY_THROWS_EXCEPTION(adminhome::ListShapeError,
                                     adminhome::orderListFrom(std::move(handedOver)));
            return;
        }
        const Json list = adminhome::orderListFrom(body);
        // size() is unsigned and QCOMPARE wants both sides of one type, hence the cast to int.
        QCOMPARE(int(list.size()), count);
        // The move works on the second copy, so the list taken from the untouched body can still
        // serve as the expected value.
        QCOMPARE(adminhome::orderListFrom(std::move(handedOver)), list);
    }

    // Fields beside "data", such as "total", must leave no trace in the result. The comparison
    // covers the order and content of the records, not just their number.
    void bothFormsGiveTheSameList() {
        const Json list = parse(R"({"orders":[{"id":3,"status":"ready"},{"id":1}]})");
        const Json page =
            parse(R"({"orders":{"data":[{"id":3,"status":"ready"},{"id":1}],"total":2}})");
        QCOMPARE(adminhome::orderListFrom(list), adminhome::orderListFrom(page));
    }

    void listRule() {
        QCOMPARE(adminhome::listFrom(parse(R"({"tables":null})"), "tables"), Json::array());
        QCOMPARE(adminhome::listFrom(parse(R"({})"), "tables"), Json::array());
        // Empty records are counted like others; the rule looks at the shape of the list and not
        // at what is in it.
        QCOMPARE(int(adminhome::listFrom(parse(R"({"tables":[{},{}]})"), "tables").size()), 2);
        // Only a missing or null value passes as empty; an object under the key is an error, even
        // an empty one.
        QVERIFY_THROWS_EXCEPTION(adminhome::ListShapeError,
                                 adminhome::listFrom(parse(R"({"tables":{}})"), "tables"));
        Json answer = parse(R"({"tables":[{"id":1},{"id":2}]})");
        QCOMPARE(adminhome::listFrom(std::move(answer), "tables"), parse(R"([{"id":1},{"id":2}])"));
    }

    // A list is copied out of an answer level by level; one nested without bound is refused
    // rather than copied, while an answer handed over gives it up without a copy.
    void deepListsAreRefused_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("wrapper");  // the deep list goes where "%1" is
        QTest::newRow("tables") << "tables"
                                << R"({"tables":[{"a":%1}]})";
        QTest::newRow("orders") << "orders"
                                << R"({"orders":[{"items":%1}]})";
        QTest::newRow("paginated orders") << "orders"
                                          << R"({"orders":{"data":[%1]}})";
    }
    void deepListsAreRefused() {
        QFETCH(QString, key);
        QFETCH(QString, wrapper);
        // 70,000 opening brackets, matched by as many closing ones on the next line, make valid
        // JSON that is far too deep to copy with one nested call per level.
        const std::string deep(70000, '[');
        const QString text = wrapper.arg(QString::fromStdString(deep + std::string(70000, ']')));
        // Built by the parser directly: the application's own reader refuses such bytes.
        Json answer = Json::parse(text.toStdString());
        const std::string k = key.toStdString();
        // Forwarding keeps the way the answer was passed. Without it the named parameter would
        // count as an lvalue, and the moved answer would take the copying path and be refused.
        const auto read = [&](auto&& body) {
            return k == "orders"
                       ? adminhome::orderListFrom(std::forward<decltype(body)>(body))
                       : adminhome::listFrom(std::forward<decltype(body)>(body), k.c_str());
        };
        // as_const selects the copying path. It has to run before the move below, which may leave
        // the answer without its list.
        QVERIFY_THROWS_EXCEPTION(adminhome::ListShapeError, read(std::as_const(answer)));
        // Only the outermost list is counted, and in the three wrappers it holds one element,
        // however deep that element goes.
        QCOMPARE(int(read(std::move(answer)).size()), 1);
    }

    void counters() {
        // Of the six tables only the first three count: the empty record, "available" and the
        // capitalised word do not.
        const Json tables = parse(
            R"([{"status":"occupied"},{"status":"occupied"},{"status":"occupied"},{},{"status":"available"},{"status":"OCCUPIED"}])");
        // A table without "status" is free, and the word is compared exactly.
        QCOMPARE(adminhome::occupiedTableCount(tables), 3);

        const Json orders = parse(
            R"([{"status":"pending"},{},{"status":"confirmed"},{"status":"preparing"},{"status":"ready"},{"status":"served"},{"status":"served"},{"status":"on_hold"}])");
        QCOMPARE(adminhome::countOrdersWithStatus(orders, OrderStatus::pending),
                 2);  // a missing status is pending
        QCOMPARE(adminhome::countOrdersWithStatus(orders, OrderStatus::preparing), 1);
        QCOMPARE(adminhome::countOrdersWithStatus(orders, OrderStatus::ready), 1);
        QCOMPARE(adminhome::countOrdersWithStatus(orders, OrderStatus::served), 2);
        // All words counted in one pass: the same figures, the unknown word among them.
        const QHash<QString, int> byStatus = adminhome::countOrdersByStatus(orders);
        // The one-pass count must agree word by word, so it too has to file the order without a
        // status under pending, giving 2.
        for (const QString& status :
             {OrderStatus::pending, OrderStatus::confirmed, OrderStatus::preparing,
              OrderStatus::ready, OrderStatus::served, QStringLiteral("on_hold")})
            QCOMPARE(byStatus.value(status), adminhome::countOrdersWithStatus(orders, status));
        // No order here is closed, so the word is not in the hash and value() gives the default of
        // 0.
        QCOMPARE(byStatus.value(OrderStatus::closed), 0);

        const Json mixed = parse(
            R"([{"table_category_id":1},{"table_category_id":1},{"table_category_id":null},{},{"table_category_id":2}])");
        // A null or missing category id matches no category, so two of the five tables fall under
        // 1 and one under 2.
        QCOMPARE(adminhome::tablesInCategory(mixed, 1), 2);
        QCOMPARE(adminhome::tablesInCategory(mixed, 2), 1);
        QCOMPARE(adminhome::tablesInCategory(mixed, 3), 0);
    }
};

// Makes a main() with a core application only, so the tests run without a display; QColor is a
// plain value and needs no window system. The .moc include below must stay, because a Q_OBJECT
// class declared in a source file gets its slot table from there, and QtTest finds the tests
// through it.
QTEST_GUILESS_MAIN(TestAdminModels)
#include "tst_admin_models.moc"
