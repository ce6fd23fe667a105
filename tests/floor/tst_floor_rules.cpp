/*
 * Checks the floor's rules as plain functions from JSON records to values, with no server and no
 * window. Most cases are tables: QtTest runs a slot such as lines() once for each row that
 * lines_data() adds, so the two names must stay paired and the QFETCH names and types must match
 * the columns. JSON travels through the rows as text and is parsed in the test body. Cases that
 * depend on time share the fixed clock "now" and the time zone that initTestCase() sets before the
 * first of them runs.
 */
#include <QtTest>

#include <time.h>

#include "features/floor/domain/service_floor.h"
#include "features/kitchen/domain/kitchen_board.h"
#include "features/waiter/domain/waiter_floor.h"

// The rules of the service floor without a window: how the kitchen reads times, keeps and
// sorts orders, and how the waiter matches tables, orders and products.
class TestFloorRules : public QObject {
    Q_OBJECT

    // The board's clock in these cases: 1 May 2024, 12:00 UTC (15:00 in Istanbul).
    const QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

    static Json parse(const char* text) { return Json::parse(text); }

    // Reduces records to their ids so that selection and order can be compared in one step. A
    // record without an id shows up as -1 instead of vanishing from the list.
    static QList<qint64> ids(const QList<Json>& orders) {
        QList<qint64> result;
        for (const Json& o : orders) result << o.value("id", qint64(-1));
        return result;
    }

private Q_SLOTS:
    void initTestCase() {
        // Times without a zone are read as local time; pin the zone so that means something.
        qputenv("TZ", "Europe/Istanbul");
        // Makes the C library reread TZ; without it a zone loaded earlier in the process could
        // stay in force.
        tzset();
    }

    void parseIsoDateTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Milliseconds are as fine as QDateTime goes, so the remaining digits are checked apart,
        // in "micros".
        QTest::addColumn<QString>("utc");  // ISO in UTC with milliseconds
        QTest::addColumn<int>("micros");
        QTest::newRow("Z with milliseconds")
            << "2024-05-01T12:00:00.000Z" << true << "2024-05-01T12:00:00.000Z" << 0;
        // The fraction .123456 splits into 123 ms inside the time and 456 left over in
        // extraMicros.
        QTest::newRow("Z with microseconds")
            << "2024-05-01T11:49:00.123456Z" << true << "2024-05-01T11:49:00.123Z" << 456;
        // The seventh digit is dropped, not rounded: .1234567 gives 456, where rounding would give
        // 457.
        QTest::newRow("long fraction cut to micros")
            << "2024-05-01T11:49:00.1234567Z" << true << "2024-05-01T11:49:00.123Z" << 456;
        // 15:00 at +03:00 is 12:00 UTC. The row also has a space in place of the "T", which is
        // accepted.
        QTest::newRow("offset with colon")
            << "2024-05-01 15:00:00+03:00" << true << "2024-05-01T12:00:00.000Z" << 0;
        QTest::newRow("offset without colon")
            << "2024-05-01T15:00:00+0300" << true << "2024-05-01T12:00:00.000Z" << 0;
        // An offset may be hours alone, and a negative one is added to reach UTC: 07:00 + 5 h =
        // 12:00.
        QTest::newRow("negative hour offset")
            << "2024-05-01T07:00:00-05" << true << "2024-05-01T12:00:00.000Z" << 0;
        QTest::newRow("basic format")
            << "20240501T120000Z" << true << "2024-05-01T12:00:00.000Z" << 0;
        QTest::newRow("lower-case z")
            << "2024-05-01T12:00:00z" << true << "2024-05-01T12:00:00.000Z" << 0;
        // With no zone in the text, 12:00 is Istanbul time, three hours ahead of UTC, hence
        // 09:00Z.
        QTest::newRow("local time (Istanbul, +3)")
            << "2024-05-01T12:00:00" << true << "2024-05-01T09:00:00.000Z" << 0;
        QTest::newRow("local, minutes only")
            << "2024-05-01 12:30" << true << "2024-05-01T09:30:00.000Z" << 0;
        // Local midnight on 1 May is 21:00 UTC on the day before, so the UTC date differs from the
        // text.
        QTest::newRow("date only is local midnight")
            << "2024-05-01" << true << "2024-04-30T21:00:00.000Z" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("words") << "yesterday" << false << "" << 0;
        // A time needs a date; today's date is not filled in.
        QTest::newRow("time only") << "12:00:00" << false << "" << 0;
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z" << false << "" << 0;
        QTest::newRow("hour 25") << "2024-05-01T25:00:00Z" << false << "" << 0;
        QTest::newRow("offset hour 24") << "2024-05-01T12:00:00+24:00" << false << "" << 0;
        // The whole text has to match, so a valid time followed by other words is refused.
        QTest::newRow("trailing text") << "2024-05-01T12:00:00Z later" << false << "" << 0;
        QTest::newRow("slashes") << "2024/05/01 12:00" << false << "" << 0;
        // Beyond these years the microseconds since 1970 no longer fit 64 bits.
        QTest::newRow("year 294248") << "294248-01-01" << false << "" << 0;
        QTest::newRow("year -290307") << "-290307-01-01" << false << "" << 0;
        // The accepted years run from 1 to 9999; these two rows lie just outside the range and the
        // next two on its edges.
        QTest::newRow("year 10000") << "10000-01-01T00:00:00Z" << false << "" << 0;
        QTest::newRow("year -1") << "-0001-01-01T00:00:00Z" << false << "" << 0;
        QTest::newRow("year 9999")
            << "9999-12-31T23:59:59Z" << true << "9999-12-31T23:59:59.000Z" << 0;
        QTest::newRow("year 1") << "0001-01-01T00:00:00Z" << true << "0001-01-01T00:00:00.000Z"
                                << 0;
        QTest::newRow("year with a sign")
            << "+2024-05-01T12:00:00Z" << true << "2024-05-01T12:00:00.000Z" << 0;
    }
    void parseIsoDateTime() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, utc);
        QFETCH(int, micros);
        const auto parsed = kitchen::parseIsoDateTime(text);
        QCOMPARE(parsed.has_value(), valid);
        // A refused text has no value to look into, so the remaining columns are left unused for
        // such rows.
        if (!valid) return;
        QCOMPARE(parsed->time.toUTC().toString(Qt::ISODateWithMs), utc);
        QCOMPARE(parsed->extraMicros, micros);
    }

    void staysOnBoard_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("stays");
        // The limit for a served order is 11 full minutes. At 12:00:00 an update at 11:49:01 is 10
        // min 59 s old and stays, while 11:49:00 is exactly 11 min old and goes.
        QTest::newRow("served 10 min 59 s ago")
            << R"({"status":"served","updated_at":"2024-05-01T11:49:01Z"})" << true;
        QTest::newRow("served 11 min ago")
            << R"({"status":"served","updated_at":"2024-05-01T11:49:00Z"})" << false;
        // This row needs extraMicros: cut to milliseconds, the update would be exactly 11 min old
        // and the order would drop out.
        QTest::newRow("served a microsecond under 11 min")
            << R"({"status":"served","updated_at":"2024-05-01T11:49:00.000001Z"})" << true;
        QTest::newRow("served 2 h ago")
            << R"({"status":"served","updated_at":"2024-05-01T10:00:00Z"})" << false;
        // 14:49 without a zone is Istanbul time, 11:49 UTC, so it meets the same limit as the rows
        // given in UTC.
        QTest::newRow("served, local time 11 min ago")
            << R"({"status":"served","updated_at":"2024-05-01T14:49:00"})" << false;
        QTest::newRow("served, local time 10 min 59 s ago")
            << R"({"status":"served","updated_at":"2024-05-01T14:49:01"})" << true;
        QTest::newRow("served, read as UTC it would be old")
            << R"({"status":"served","updated_at":"2024-05-01T14:55:00+03:00"})" << true;
        QTest::newRow("served, offset 11 min ago")
            << R"({"status":"served","updated_at":"2024-05-01T14:49:00+03:00"})" << false;
        // A served order whose time is missing or cannot be read stays on the board; only a
        // readable time can take it off. The next rows say the same for null, for words and for a
        // number.
        QTest::newRow("served without updated_at") << R"({"status":"served"})" << true;
        QTest::newRow("served, null updated_at")
            << R"({"status":"served","updated_at":null})" << true;
        QTest::newRow("served, unparsable")
            << R"({"status":"served","updated_at":"dün akşam"})" << true;
        QTest::newRow("served, a number")
            << R"({"status":"served","updated_at":1714560000})" << true;
        // A time ahead of the clock gives a negative age, which is below the limit, so the order
        // stays however far ahead it is.
        QTest::newRow("served, in the future")
            << R"({"status":"served","updated_at":"2024-05-01T12:30:00Z"})" << true;
        QTest::newRow("served, a day ahead")
            << R"({"status":"served","updated_at":"2024-05-02T12:00:00Z"})" << true;
        // Both far years are refused by parseIsoDateTime(), so they count as unreadable and the
        // order stays, even for the one far in the past.
        QTest::newRow("served, far ahead")
            << R"({"status":"served","updated_at":"294248-01-01"})" << true;
        QTest::newRow("served, far back")
            << R"({"status":"served","updated_at":"-290307-01-01"})" << true;
        // Year 1 is the oldest time that can be read, so here the age is really computed, and it
        // is far over the limit.
        QTest::newRow("served, the first year")
            << R"({"status":"served","updated_at":"0001-01-01T00:00:00Z"})" << false;
        // Age matters for "served" alone; a month-old order that is still ready or pending must
        // not disappear from the kitchen.
        QTest::newRow("ready long ago")
            << R"({"status":"ready","updated_at":"2024-04-01T00:00:00Z"})" << true;
        QTest::newRow("pending long ago")
            << R"({"status":"pending","updated_at":"2024-04-01T00:00:00Z"})" << true;
        // A missing or unknown status is kept, so an order with an unexpected word remains
        // visible.
        QTest::newRow("no status") << R"({"updated_at":"2024-04-01T00:00:00Z"})" << true;
        QTest::newRow("unknown word") << R"({"status":"on_hold"})" << true;
        // Closed and cancelled orders go at once, whatever their time says.
        QTest::newRow("closed, just now")
            << R"({"status":"closed","updated_at":"2024-05-01T12:00:00Z"})" << false;
        QTest::newRow("cancelled") << R"({"status":"cancelled"})" << false;
        // Status words are matched with their case. "Served" is therefore an unknown word and
        // stays, although two hours old.
        QTest::newRow("Served in capitals is another word")
            << R"({"status":"Served","updated_at":"2024-05-01T10:00:00Z"})" << true;
    }
    void staysOnBoard() {
        QFETCH(QString, order);
        QFETCH(bool, stays);
        QCOMPARE(kitchen::staysOnBoard(Json::parse(order.toStdString()), now), stays);
    }

    void boardOrders_data() {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QList<qint64>>("expected");
        // The rank is pending, confirmed, preparing, ready, served, which puts the ids in the
        // order 2, 5, 4, 3, 1.
        QTest::newRow("by rank") << R"([{"id":1,"status":"served"},{"id":2,"status":"pending"},
            {"id":3,"status":"ready"},{"id":4,"status":"preparing"},{"id":5,"status":"confirmed"}])"
                                 << QList<qint64>{2, 5, 4, 3, 1};
        QTest::newRow("missing status after served")
            << R"([{"id":1},{"id":2,"status":"served"},{"id":3,"status":"pending"}])"
            << QList<qint64>{3, 2, 1};
        // An unknown word shares the last rank with a missing status, so created_at decides
        // between them: "a" puts order 2 before order 1.
        QTest::newRow("unknown word with the missing ones")
            << R"([{"id":1,"status":"on_hold","created_at":"b"},{"id":2,"created_at":"a"},{"id":3,"status":"ready"}])"
            << QList<qint64>{3, 2, 1};
        // A missing created_at sorts as the smallest text, so order 3 leads, followed by 10:00 and
        // then 10:05.
        QTest::newRow("oldest created first, missing before both")
            << R"([{"id":1,"status":"pending","created_at":"2024-05-01T10:05:00Z"},
                  {"id":2,"status":"pending","created_at":"2024-05-01T10:00:00Z"},
                  {"id":3,"status":"pending"}])"
            << QList<qint64>{3, 2, 1};
        // Compared as text, "T10:00" comes before "T9:00" because "1" is less than "9". Comparing
        // parsed times would turn this row around.
        QTest::newRow("created_at compared as text")
            << R"([{"id":1,"created_at":"2024-05-01T9:00"},{"id":2,"created_at":"2024-05-01T10:00"}])"
            << QList<qint64>{2, 1};
        QTest::newRow("null created_at reads as empty")
            << R"([{"id":1,"status":"ready","created_at":"x"},{"id":2,"status":"ready","created_at":null}])"
            << QList<qint64>{2, 1};
        // The sort has to be stable: with rank and created_at equal, 7, 3, 5 come out as they went
        // in, not by id.
        QTest::newRow("equal keys keep the answer's order")
            << R"([{"id":7,"status":"ready","created_at":"t"},{"id":3,"status":"ready","created_at":"t"},
                  {"id":5,"status":"ready","created_at":"t"}])"
            << QList<qint64>{7, 3, 5};
        // Of the served orders, the one from 11:00 is an hour old and drops out; the one from
        // 11:55 is five minutes old and stays, ranked after the pending order.
        QTest::newRow("closed, cancelled and old served drop out")
            << R"([{"id":1,"status":"closed"},{"id":2,"status":"cancelled"},
                  {"id":3,"status":"served","updated_at":"2024-05-01T11:00:00Z"},
                  {"id":4,"status":"served","updated_at":"2024-05-01T11:55:00Z"},{"id":5,"status":"pending"}])"
            << QList<qint64>{5, 4};
        QTest::newRow("empty") << "[]" << QList<qint64>{};
    }
    void boardOrders() {
        QFETCH(QString, orders);
        QFETCH(QList<qint64>, expected);
        QList<Json> list;
        for (const Json& o : Json::parse(orders.toStdString())) list << o;
        QCOMPARE(ids(kitchen::boardOrders(list, now)), expected);
    }

    void labelsAndSteps_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        // The colour values are in ARGB order; the leading FF is full opacity and has to be
        // present for rgba() to compare equal.
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QString>("next");  // empty: no button
        QTest::addColumn<bool>("filled");
        // Pending and confirmed both step straight to "preparing"; no button leads from pending to
        // confirmed.
        QTest::newRow("pending") << "pending"
                                 << "Bekliyor" << QRgb(0xFFFF9800) << "preparing" << true;
        QTest::newRow("confirmed") << "confirmed"
                                   << "Onaylandı" << QRgb(0xFF2196F3) << "preparing" << true;
        QTest::newRow("preparing") << "preparing"
                                   << "Hazırlanıyor" << QRgb(0xFFF59E0B) << "ready" << true;
        // Ready is the one status whose button is there but not filled.
        QTest::newRow("ready") << "ready"
                               << "Hazır" << QRgb(0xFF10B981) << "served" << false;
        // Served is the end of the kitchen's steps, so it offers no button.
        QTest::newRow("served") << "served"
                                << "Servis Edildi" << QRgb(0xFF9E9E9E) << "" << false;
        // An unknown word is shown as it was sent, in the same grey as served, and offers no step.
        QTest::newRow("unknown word") << "on_hold"
                                      << "on_hold" << QRgb(0xFF9E9E9E) << "" << false;
        QTest::newRow("cancelled is just a word here")
            << "cancelled"
            << "cancelled" << QRgb(0xFF9E9E9E) << "" << false;
    }
    void labelsAndSteps() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QRgb, color);
        QFETCH(QString, next);
        QFETCH(bool, filled);
        QCOMPARE(kitchen::statusText(status), label);
        QCOMPARE(kitchen::statusColor(status).rgba(), color);
        const auto step = kitchen::forwardStep(status);
        QCOMPARE(step.has_value(), !next.isEmpty());
        // Without a step there is no "filled" to compare, so that column means nothing in rows
        // where "next" is empty.
        if (!step) return;
        QCOMPARE(step->status, next);
        QCOMPARE(step->filled, filled);
    }

    void lines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("notes");
        QTest::newRow("plain") << R"({"quantity":2,"product":{"name":"Ayran"},"status":"pending"})"
                               << "2x Ayran" << false << "";
        // A product without a name and a line without a product both fall back to the word "Ürün".
        QTest::newRow("no product name") << R"({"quantity":1,"product":{}})"
                                         << "1x Ürün" << false << "";
        QTest::newRow("no product") << R"({"quantity":3})"
                                    << "3x Ürün" << false << "";
        // A missing quantity is printed as 1.
        QTest::newRow("no quantity") << R"({"product":{"name":"Çay"}})"
                                     << "1x Çay" << false << "";
        // The quantity is printed as it arrives, so the text "4" works as well as the number 4.
        QTest::newRow("quantity as sent") << R"({"quantity":"4","product":{"name":"Su"}})"
                                          << "4x Su" << false << "";
        // A line is done from "ready" onwards; "preparing" is not enough.
        QTest::newRow("ready is done") << R"({"status":"ready","notes":"Acısız"})"
                                       << "1x Ürün" << true << "Acısız";
        QTest::newRow("served is done") << R"({"status":"served","notes":""})"
                                        << "1x Ürün" << true << "";
        // Null notes read as empty text, the same as notes that are missing.
        QTest::newRow("preparing is not") << R"({"status":"preparing","notes":null})"
                                          << "1x Ürün" << false << "";
    }
    void lines() {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(bool, done);
        QFETCH(QString, notes);
        const Json l = Json::parse(line.toStdString());
        QCOMPARE(kitchen::lineText(l), text);
        QCOMPARE(kitchen::lineDone(l), done);
        QCOMPARE(kitchen::lineNotes(l), notes);
    }

    void orderList_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<qint64>>("expected");
        // Separates an answer that holds no orders from one of the wrong shape: the first gives an
        // empty list, the second throws AnswerFormatError.
        QTest::addColumn<bool>("readable");
        QTest::newRow("a list") << R"({"orders":[{"id":1},{"id":2}]})" << QList<qint64>{1, 2}
                                << true;
        // The orders may come as a plain list or inside a page object under "data"; both give the
        // same ids.
        QTest::newRow("a page with data")
            << R"({"orders":{"current_page":1,"data":[{"id":1},{"id":2}]}})" << QList<qint64>{1, 2}
            << true;
        QTest::newRow("a page without data")
            << R"({"orders":{"current_page":1}})" << QList<qint64>{} << true;
        QTest::newRow("a page with null data")
            << R"({"orders":{"data":null}})" << QList<qint64>{} << true;
        // Missing or null "orders" counts as no orders, not as an error.
        QTest::newRow("no orders") << R"({"message":"ok"})" << QList<qint64>{} << true;
        QTest::newRow("null orders") << R"({"orders":null})" << QList<qint64>{} << true;
        QTest::newRow("orders as text") << R"({"orders":"none"})" << QList<qint64>{} << false;
        QTest::newRow("data as a map")
            << R"({"orders":{"data":{"id":1}}})" << QList<qint64>{} << false;
        // One entry that is not a record spoils the whole answer; order 1 is not returned alone.
        QTest::newRow("a list holding a number")
            << R"({"orders":[{"id":1},5]})" << QList<qint64>{} << false;
        // The answer itself must be an object; a bare list of orders is refused.
        QTest::newRow("answer is a list") << R"([{"id":1}])" << QList<qint64>{} << false;
    }
    void orderList() {
        QFETCH(QString, answer);
        QFETCH(QList<qint64>, expected);
        QFETCH(bool, readable);
        const Json parsed = Json::parse(answer.toStdString());
        // Both forms read the same: the one that copies the records and the one that moves
        // them out of an answer that is done with.
        for (const bool moving : {false, true}) {
            try {
                // "::" is needed because this slot has the same name and would hide the free
                // function. "parsed" is const and picks the copying form; the temporary
                // Json(parsed) picks the moving form and leaves "parsed" itself whole.
                const QList<Json> orders = moving ? ::orderList(Json(parsed)) : ::orderList(parsed);
                // Reaching this line means nothing was thrown, which is right only for readable
                // rows; the catch below checks the opposite.
                QVERIFY(readable);
                QCOMPARE(ids(orders), expected);
            } catch (const AnswerFormatError& e) {
                QVERIFY2(!readable, qPrintable(e.text()));
            }
        }
    }

    // Records are copied out of an answer level by level; a record nested without bound is
    // refused rather than copied, while an answer handed over gives its records up whole.
    void deepRecords_data() {
        // The "%1" is filled in by arg() in the test, so the rows stay short and the depth is set
        // in one place.
        QTest::addColumn<QString>("wrapper");  // the deep value goes where "%1" is
        QTest::addColumn<QString>("key");      // read with recordList; empty: orderList
        QTest::newRow("tables") << R"({"tables":[{"a":%1}]})"
                                << "tables";
        QTest::newRow("orders") << R"({"orders":[{"items":%1}]})"
                                << "";
        QTest::newRow("a page of orders") << R"({"orders":{"data":[{"items":%1}]}})"
                                          << "";
    }
    void deepRecords() {
        QFETCH(QString, wrapper);
        QFETCH(QString, key);
        // Makes 70000 lists, one inside the other: "[[[" and so on, closed by as many "]". It is
        // valid JSON, so what is being tested is the depth and not the syntax.
        const QString deep = QString(70000, u'[') + QString(70000, u']');
        // Built by the parser directly: the application's own reader refuses such bytes.
        Json answer = Json::parse(wrapper.arg(deep).toStdString());
        if (!key.isEmpty()) {
            // recordList is checked for its refusal alone, so these rows end here without the
            // moving case.
            QVERIFY_THROWS_EXCEPTION(AnswerFormatError, recordList(answer, qPrintable(key)));
            return;
        }
        // as_const picks the copying form and leaves "answer" untouched, so the next line can
        // still hand it over. The two lines cannot be swapped.
        QVERIFY_THROWS_EXCEPTION(AnswerFormatError, ::orderList(std::as_const(answer)));
        // Moving takes the record over without walking through its levels, so the same depth that
        // was refused above gives one order.
        QCOMPARE(::orderList(std::move(answer)).size(), 1);
    }

    void tableTitle_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::newRow("name") << R"({"name":"Bahçe 1","number":6})"
                              << "Bahçe 1";
        QTest::newRow("number only") << R"({"number":6})"
                                     << "Masa 6";
        // A null name counts as no name, and the number may be text: "6A" gives "Masa 6A".
        QTest::newRow("null name") << R"({"name":null,"number":"6A"})"
                                   << "Masa 6A";
        QTest::newRow("neither") << R"({"id":3})"
                                 << "Masa ?";
        // The text "null" is passed to floorTableTitle() as a null pointer, which stands for an
        // order without a table.
        QTest::newRow("no table") << "null"
                                  << "Masa ?";
    }
    void tableTitle() {
        QFETCH(QString, table);
        QFETCH(QString, title);
        const Json t = Json::parse(table.toStdString());
        QCOMPARE(floorTableTitle(t.is_null() ? nullptr : &t), title);
    }

    void openOrderForTable_data() {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<qint64>("expected");  // -1: none
        // Order 1 belongs to table 2. Orders 2 and 3 are both open on table 1, and the earlier one
        // in the list wins.
        QTest::newRow("first open order of the table")
            << R"([{"id":1,"table_id":2},{"id":2,"table_id":1,"status":"ready"},{"id":3,"table_id":1}])"
            << qint64(2);
        QTest::newRow("closed and cancelled do not count")
            << R"([{"id":1,"table_id":1,"status":"closed"},{"id":2,"table_id":1,"status":"cancelled"}])"
            << qint64(-1);
        QTest::newRow("no status counts as open") << R"([{"id":4,"table_id":1}])" << qint64(4);
        QTest::newRow("unknown word is open")
            << R"([{"id":5,"table_id":1,"status":"on_hold"}])" << qint64(5);
        // The search must go on past a closed order: order 1 is closed, so order 6, served but not
        // yet closed, is the answer.
        QTest::newRow("skips closed before open")
            << R"([{"id":1,"table_id":1,"status":"closed"},{"id":6,"table_id":1,"status":"served"}])"
            << qint64(6);
        QTest::newRow("other tables only") << R"([{"id":1,"table_id":9}])" << qint64(-1);
    }
    void openOrderForTable() {
        QFETCH(QString, orders);
        QFETCH(qint64, expected);
        QList<Json> list;
        for (const Json& o : Json::parse(orders.toStdString())) list << o;
        const Json* found = waiter::openOrderForTable(list, Json(1));
        // A null pointer means no open order and is turned into the -1 used in the rows.
        QCOMPARE(found ? (*found)["id"].get<qint64>() : qint64(-1), expected);
    }

    void tablesOfCategory() {
        const QList<Json> tables = {
            parse(R"({"id":1,"table_category_id":1})"), parse(R"({"id":2,"table_category_id":2})"),
            parse(R"({"id":3})"), parse(R"({"id":4,"table_category_id":1})")};
        // With no category chosen every table is listed, also table 3, which has none. The
        // parentheses around the expected list keep the macro from splitting it at its commas.
        QCOMPARE(ids(waiter::tablesOfCategory(tables, std::nullopt)), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(ids(waiter::tablesOfCategory(tables, Json(1))), (QList<qint64>{1, 4}));
        // There is a table with id 3 but no table in category 3; the empty result shows that the
        // match is on table_category_id.
        QCOMPARE(ids(waiter::tablesOfCategory(tables, Json(3))), QList<qint64>{});
        QCOMPARE(waiter::countInCategory(tables, Json(1)), 2);
        QCOMPARE(waiter::countInCategory(tables, Json(3)), 0);
    }

    void availableProducts_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("offered");
        QTest::newRow("available") << R"({"id":1,"category_id":1,"is_available":true})" << true;
        QTest::newRow("not available")
            << R"({"id":1,"category_id":1,"is_available":false})" << false;
        // A product is offered only when is_available is the JSON value true; a missing flag, 1 or
        // the text "true" does not count.
        QTest::newRow("missing") << R"({"id":1,"category_id":1})" << false;
        QTest::newRow("1 is not true") << R"({"id":1,"category_id":1,"is_available":1})" << false;
        QTest::newRow("text true is not true")
            << R"({"id":1,"category_id":1,"is_available":"true"})" << false;
        QTest::newRow("other category")
            << R"({"id":1,"category_id":2,"is_available":true})" << false;
    }
    void availableProducts() {
        QFETCH(QString, product);
        QFETCH(bool, offered);
        const QList<Json> products = {Json::parse(product.toStdString())};
        // The list holds one product and category 1 is asked for, so the size alone tells whether
        // it was offered.
        QCOMPARE(waiter::availableProducts(products, Json(1)).size(), offered ? 1 : 0);
    }

    void quantities() {
        // Product 4 stands on two lines with its price once as text and once as a number; product
        // 7 has no quantity and product 8 a price that cannot be read.
        const Json order = parse(R"({"items":[
            {"id":10,"product_id":4,"quantity":2,"unit_price":"12.50"},
            {"id":11,"product_id":4,"quantity":5,"unit_price":12.5},
            {"id":12,"product_id":7,"unit_price":7},
            {"id":13,"product_id":8,"quantity":1,"unit_price":"on iki"}]})");
        // The first line of a product counts; a further line is left alone.
        QCOMPARE(waiter::quantityInOrder(order, Json(4)), qint64(2));
        QCOMPARE((*waiter::firstLineOf(order, Json(4)))["id"].get<int>(), 10);
        // Without "quantity" the picker shows 0, while the total counts the line once.
        QCOMPARE(waiter::quantityInOrder(order, Json(7)), qint64(0));
        QCOMPARE(waiter::quantityInOrder(order, Json(99)), qint64(0));
        // The total adds up all lines, including the second one of product 4 that
        // quantityInOrder() ignores: 25 + 62.5 + 7 + 0 = 94.5. The unreadable price adds nothing
        // and does not spoil the sum.
        QCOMPARE(waiter::orderTotal(order), 2 * 12.5 + 5 * 12.5 + 7.0 + 0.0);
        QCOMPARE(waiter::orderTotal(parse("{}")), 0.0);
    }

    void parsePrice_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("price");
        QTest::newRow("text 12.50") << R"("12.50")" << 12.5;
        QTest::newRow("number 12.5") << "12.5" << 12.5;
        QTest::newRow("integer") << "7" << 7.0;
        QTest::newRow("text 7") << R"("7")" << 7.0;
        QTest::newRow("not a number") << R"("on iki")" << 0.0;
        // Only a decimal point is understood. "12,50" gives 0 as a whole, not 12.
        QTest::newRow("decimal comma") << R"("12,50")" << 0.0;
        QTest::newRow("null") << "null" << 0.0;
        // A boolean is not taken as a number, so true costs 0 and not 1.
        QTest::newRow("boolean") << "true" << 0.0;
        QTest::newRow("list") << "[1]" << 0.0;
    }
    void parsePrice() {
        QFETCH(QString, value);
        QFETCH(double, price);
        const Json v = Json::parse(value.toStdString());
        // JSON null is passed as a null pointer, the form a missing price takes.
        QCOMPARE(waiter::parsePrice(v.is_null() ? nullptr : &v), price);
    }

    void badges_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<bool>("filled");
        QTest::newRow("pending") << "pending"
                                 << "hourglass_empty" << QRgb(0xFFFF9800) << false;
        QTest::newRow("confirmed") << "confirmed"
                                   << "check_circle_outline" << QRgb(0xFF2196F3) << false;
        QTest::newRow("preparing") << "preparing"
                                   << "restaurant" << QRgb(0xFFF59E0B) << false;
        // Ready is the one filled badge for the waiter, whereas labelsAndSteps() expects the
        // kitchen's button for ready to be the unfilled one. The two "filled" values are separate
        // rules.
        QTest::newRow("ready") << "ready"
                               << "notifications_active" << QRgb(0xFF10B981) << true;
        QTest::newRow("served") << "served"
                                << "done_all" << QRgb(0xFF9E9E9E) << false;
        // An unknown status still gets a badge, with a neutral icon and the grey used for served.
        QTest::newRow("other") << "on_hold"
                               << "info" << QRgb(0xFF9E9E9E) << false;
    }
    void badges() {
        QFETCH(QString, status);
        QFETCH(QString, icon);
        QFETCH(QRgb, color);
        QFETCH(bool, filled);
        const waiter::StatusBadge badge = waiter::statusBadge(status);
        QCOMPARE(badge.icon, icon);
        QCOMPARE(badge.color.rgba(), color);
        QCOMPARE(badge.filled, filled);
    }
};

// A core application without a GUI is enough, since the colours compared here are plain values.
QTEST_GUILESS_MAIN(TestFloorRules)
#include "tst_floor_rules.moc"
