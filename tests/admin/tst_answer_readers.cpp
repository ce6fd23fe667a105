/*
 * Runs sample JSON answers through the functions that read them and compares a short text made
 * from each result with the text its row expects. A row gives a reader's name, an answer and the
 * expected text; readers() gets the function for the name from readerNamed and runs it on the
 * answer. An empty expected text stands for a refusal, which must come as a json::ShapeError. Two
 * further tests look at what such a text cannot show: what stays in a Dashboard after a refusal,
 * and the separate fields read from a staff entry.
 */
#include <QtTest>

#include <functional>

#include "core/json/answer_list.h"
#include "core/models/order_answer.h"
#include "features/admin/app_settings/domain/app_settings_answers.h"
#include "features/admin/qr/domain/qr_answers.h"
#include "features/admin/restaurant/domain/restaurant_answers.h"
#include "features/admin/translations/domain/language_answers.h"
#include "features/menu/domain/menu_answers.h"

// The readers of whole answers: what each takes from a good answer, and that an answer it
// cannot read (a cut body, a maintenance page, a key of another shape) is refused rather
// than read as nothing.
namespace {

using Reader = std::function<QString(const Json&)>;

QString count(const Json& list) {
    return QString::number(list.size());
}

// Wraps each reader in a lambda that flattens its result to one QString, so that results of
// different types fit one table column. The names must match those used in readers_data letter for
// letter; another name falls through to the empty function at the end.
Reader readerNamed(const QString& name) {
    if (name == QLatin1String("qr codes"))
        return [](const Json& a) { return count(qranswers::qrCodeList(a)); };
    if (name == QLatin1String("qr categories"))
        return [](const Json& a) { return count(qranswers::categoryList(a)); };
    if (name == QLatin1String("qr restaurant"))
        return [](const Json& a) {
            // No look is a result of its own, shown as "kept", and differs from a refusal, which
            // throws before a text is made. A look without a logo shows "-" in its place.
            const auto look = qranswers::restaurantLook(a);
            return look ? look->name + QLatin1Char('|') + look->logo.value_or("-")
                        : QStringLiteral("kept");
        };
    if (name == QLatin1String("staff"))
        return [](const Json& a) { return count(restaurantanswers::staffList(a)); };
    if (name == QLatin1String("profile"))
        return [](const Json& a) {
            // The profile is filled in place, so the text also shows what a missing key leaves
            // behind: an empty restaurant map gives "||orders|-", with empty name and phone,
            // orders allowed and no logo.
            restaurantanswers::RestaurantProfile p;
            restaurantanswers::readProfile(a, p);
            return p.name + QLatin1Char('|') + p.phone + QLatin1Char('|') +
                   (p.allowCustomerOrders ? "orders" : "no orders") + QLatin1Char('|') +
                   p.logo.value_or("-");
        };
    if (name == QLatin1String("dashboard"))
        return [](const Json& a) {
            restaurantanswers::Dashboard d;
            restaurantanswers::readDashboard(a, d);
            // The revenue keeps the form it was sent in, so "12.50" does not lose its last zero.
            // Without stats the figure is "0", and an empty answer reads "0|0|0".
            return restaurantanswers::figureText(d.stats, "today_revenue") + QLatin1Char('|') +
                   count(d.staffStats) + QLatin1Char('|') + count(d.occupiedTables);
        };
    if (name == QLatin1String("languages"))
        return [](const Json& a) {
            QStringList codes;
            // An entry without a code would add an empty text here and give "en,,de". The good row
            // expects "en,de", so languageList has to leave such an entry out.
            for (const Json& e : languageanswers::languageList(a, "languages"))
                codes << json::string(e, "code").value_or(QString());
            // An empty list needs a word of its own, because an empty text in the table means that
            // the answer is refused.
            return codes.isEmpty() ? QStringLiteral("none") : codes.join(QLatin1Char(','));
        };
    if (name == QLatin1String("translate message"))
        return [](const Json& a) {
            return languageanswers::translateMessage(a).value_or(QStringLiteral("none"));
        };
    if (name == QLatin1String("theme"))
        return [](const Json& a) { return appsettings::themeOf(a); };
    if (name == QLatin1String("deletion code"))
        return [](const Json& a) {
            const auto r = appsettings::DeletionCodeResponse::fromJson(a);
            return r.phoneMasked + QLatin1Char('|') + QString::number(r.expiresIn);
        };
    if (name == QLatin1String("deletion message"))
        return [](const Json& a) { return appsettings::deletionConfirmedMessage(a); };
    if (name == QLatin1String("currency code"))
        return [](const Json& a) { return menuanswers::defaultCurrencyCode(a); };
    if (name == QLatin1String("order lines"))
        return [](const Json& a) { return count(orderLinesFrom(a)); };
    if (name == QLatin1String("list"))
        return [](const Json& a) { return count(json::listFrom(a, "products")); };
    if (name == QLatin1String("records"))
        return [](const Json& a) { return count(json::recordListFrom(a, "products")); };
    return {};
}

// What the client hands over for a 2xx body that is not JSON: the text itself.
Json bodyText(const char* text) {
    // The text becomes a JSON value of type string and is not parsed, so even a body that is no
    // valid JSON reaches the reader.
    return Json(std::string(text));
}

}  // namespace

class TestAnswerReaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs readers() once for each row added here, pairing the two by the _data ending.
    void readers_data() {
        // row() streams its values in the order of these columns, and readers() fetches them by
        // these names; a change here has to be made in both places.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("read");  // empty: the answer is refused
        // Stops inside a key. It serves readers of other keys too, since as a string value it has
        // no keys to look up.
        const Json cut = bodyText("{\"qr_codes\": [{\"id\": 1, \"na");
        const Json page = bodyText("<html><body>Bakımdayız</body></html>");
        // The tag joins reader and case, so "good" can be used under each reader. The expected
        // text is decoded as UTF-8 because some rows hold Turkish letters: read as Latin-1, the
        // "ü" of "Menü çevrildi" would become two characters and the comparison would fail.
        const auto row = [](const char* reader, const char* name, const Json& answer,
                            const char* read) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(reader, name)))
                << QString::fromLatin1(reader) << answer << QString::fromUtf8(read);
        };
        const auto parsed = [](const char* text) { return Json::parse(text); };

        // Both lists must keep the same rules and differ only in their key. A missing or null key
        // counts as an empty list and gives "0", while a key holding a map is refused.
        for (const char* list : {"qr codes", "staff"}) {
            // Comparing the two char pointers directly would compare addresses; QByteArray
            // compares the characters.
            const char* key = QByteArray(list) == "staff" ? "users" : "qr_codes";
            row(list, "good", Json{{key, Json::array({Json{{"id", 1}}, Json{{"id", 2}}})}}, "2");
            row(list, "missing key", Json::object(), "0");
            row(list, "null key", Json{{key, nullptr}}, "0");
            row(list, "key of another shape", Json{{key, Json{{"id", 1}}}}, "");
            row(list, "cut body", cut, "");
            row(list, "maintenance page", page, "");
            row(list, "answer a list", Json::array(), "");
        }
        row("qr categories", "good", parsed(R"({"categories": [{"id": 4}]})"), "1");
        row("qr categories", "text key", parsed(R"({"categories": "4"})"), "");
        row("qr restaurant", "good", parsed(R"({"restaurant": {"name": "Ev", "logo": "l.png"}})"),
            "Ev|l.png");
        // A restaurant that is no map is not refused by this reader, unlike a list key of the
        // wrong shape; it gives no look at all.
        row("qr restaurant", "no restaurant map", parsed(R"({"restaurant": 3})"), "kept");
        row("qr restaurant", "cut body", cut, "");

        row("profile", "good",
            parsed(R"({"restaurant": {"name": "Ev", "phone": "5", "allow_customer_orders": false,
                    "logo": "l.png"}})"),
            "Ev|5|no orders|l.png");
        row("profile", "missing keys", parsed(R"({"restaurant": {}})"), "||orders|-");
        row("profile", "phone a number", parsed(R"({"restaurant": {"phone": 5}})"), "");
        row("profile", "flag a text", parsed(R"({"restaurant": {"allow_customer_orders": "1"}})"),
            "");
        // The restaurant key itself is required: without it the answer is refused, while an empty
        // restaurant map, as in "missing keys" above, is read.
        row("profile", "no restaurant", Json::object(), "");
        row("profile", "maintenance page", page, "");

        row("dashboard", "good",
            parsed(R"({"stats": {"today_revenue": "12.50"}, "staff_stats": [{}],
                    "occupied_tables_list": [{}, {}]})"),
            "12.50|1|2");
        row("dashboard", "missing keys", Json::object(), "0|0|0");
        row("dashboard", "stats a list", parsed(R"({"stats": [1]})"), "");
        row("dashboard", "staff a map", parsed(R"({"staff_stats": {}})"), "");
        row("dashboard", "cut body", cut, "");
        row("dashboard", "maintenance page", page, "");

        row("languages", "good",
            parsed(R"({"languages": [{"code": "en", "name": "English"}, {"name": "no code"},
                    {"code": "de"}]})"),
            "en,de");
        row("languages", "missing key", Json::object(), "none");
        row("languages", "entry not a record", parsed(R"({"languages": ["en"]})"), "");
        row("languages", "cut body", cut, "");
        row("translate message", "good", parsed(R"({"message": "Menü çevrildi"})"),
            "Menü çevrildi");
        row("translate message", "no message", Json::object(), "none");
        row("translate message", "HTML page", page, "");

        row("theme", "good", parsed(R"({"settings": {"theme": "retro-cafe"}})"), "retro-cafe");
        // A theme of the wrong kind falls back to "default" here, where a wrong kind in a profile
        // is refused.
        row("theme", "theme a number", parsed(R"({"settings": {"theme": 3}})"), "default");
        row("theme", "no settings", Json::object(), "default");
        // A page that is no answer is a failed load, never the default look marked.
        row("theme", "maintenance page", page, "");
        row("theme", "cut body", cut, "");

        row("deletion code", "good", parsed(R"({"phone_masked": "***12", "expires_in": 60})"),
            "***12|60");
        row("deletion code", "missing keys", Json::object(), "****|300");
        // A number is not enough, it has to be whole: 1.5 is refused rather than cut to 1.
        row("deletion code", "seconds a real", parsed(R"({"expires_in": 1.5})"), "");
        row("deletion code", "phone a number", parsed(R"({"phone_masked": 12})"), "");
        row("deletion code", "cut body", cut, "");
        row("deletion message", "good", parsed(R"({"message": "Silindi"})"), "Silindi");
        row("deletion message", "missing", Json::object(), "Hesap silindi");
        row("deletion message", "a number", parsed(R"({"message": 1})"), "");

        row("currency code", "good", parsed(R"({"default_currency": "USD"})"), "USD");
        row("currency code", "missing", Json::object(), "TRY");
        row("currency code", "maintenance page", page, "");

        // The lines may lie under "order" or at the top of the answer. Neither being there means
        // no lines, but lines of another shape are refused in both places.
        row("order lines", "wrapped", parsed(R"({"order": {"items": [{}, {}]}})"), "2");
        row("order lines", "at the top", parsed(R"({"items": [{}]})"), "1");
        row("order lines", "none", parsed(R"({"order": {"id": 1}})"), "0");
        row("order lines", "wrapped lines of another shape", parsed(R"({"order": {"items": "x"}})"),
            "");
        row("order lines", "top lines of another shape", parsed(R"({"items": {}})"), "");
        row("order lines", "cut body", cut, "");

        // The same body is used for both readers to show their difference: listFrom counts the 1
        // as an entry and gives 2, recordListFrom refuses the whole list because of it.
        row("list", "entries of any kind", parsed(R"({"products": [1, {}]})"), "2");
        row("records", "records", parsed(R"({"products": [{}, {}]})"), "2");
        row("records", "an entry not a record", parsed(R"({"products": [1, {}]})"), "");
    }
    void readers() {
        QFETCH(QString, reader);
        QFETCH(Json, answer);
        QFETCH(QString, read);
        const Reader run = readerNamed(reader);
        // Stops at a name that readerNamed does not know; calling the empty function would throw
        // std::bad_function_call instead.
        QVERIFY(run);
        // The type of the exception counts: a reader that throws anything but a ShapeError fails
        // its row, as does one that returns.
        if (read.isEmpty())
            QVERIFY_THROWS_EXCEPTION(json::ShapeError, run(answer));
        else
            QCOMPARE(run(answer), read);
    }

    // The dashboard is read in order: a value of the wrong kind stops there, and what was
    // read before it stays.
    void dashboardKeepsWhatCameBefore() {
        // The entry put in beforehand is the marker: "staff_stats" is a text and ends the reading,
        // so the tables are not touched and their count stays 1, while the 9 from "stats" is
        // already stored.
        restaurantanswers::Dashboard d;
        d.occupiedTables = Json::array({Json::object()});
        QVERIFY_THROWS_EXCEPTION(
            json::ShapeError,
            restaurantanswers::readDashboard(
                Json::parse(R"({"stats": {"today_orders": 9}, "staff_stats": "x"})"), d));
        QCOMPARE(restaurantanswers::figureText(d.stats, "today_orders"), QStringLiteral("9"));
        // QCOMPARE wants both sides to have the same type, hence the size_t.
        QCOMPARE(d.occupiedTables.size(), size_t(1));
    }

    // Staff figures are read more leniently than a profile: a revenue sent as text is turned into
    // a number, a word counts as 0, and a name sent as the number 7 becomes "7".
    void staffFigures_data() {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<double>("revenue");
        QTest::newRow("full")
            << Json::parse(R"({"name": "Ali", "role": "admin", "total_revenue": "120.75"})")
            << "Ali" << true << 120.75;
        QTest::newRow("empty") << Json::object() << "-" << false << 0.0;
        QTest::newRow("revenue a word")
            << Json::parse(R"({"total_revenue": "çok"})") << "-" << false << 0.0;
        QTest::newRow("name a number")
            << Json::parse(R"({"name": 7, "total_revenue": 5})") << "7" << false << 5.0;
    }
    void staffFigures() {
        QFETCH(Json, entry);
        QFETCH(QString, name);
        QFETCH(bool, admin);
        QFETCH(double, revenue);
        const restaurantanswers::StaffFigures figures = restaurantanswers::staffFigures(entry);
        // The "-" is put in by the test for an entry without a name; the reader itself leaves the
        // name unset.
        QCOMPARE(figures.name.value_or(QStringLiteral("-")), name);
        QCOMPARE(figures.admin, admin);
        // QCOMPARE allows doubles a tiny relative difference, but where 0.0 is expected only zero
        // passes.
        QCOMPARE(figures.revenue, revenue);
    }
};

QTEST_MAIN(TestAnswerReaders)
#include "tst_answer_readers.moc"
