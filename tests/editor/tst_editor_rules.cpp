/*
 * Pins down the pure functions of the `editor` namespace that turn JSON records into texts, counts
 * and request bodies. Each slot parses small literals, calls the functions directly and compares
 * the results, so no server or widget is involved. The slots share no state and can run in any
 * order. Request bodies are compared as serialized bytes, which makes key order and number format
 * part of what is checked.
 */
#include <QtTest>

#include "core/network/api_client.h"
#include "features/editor/domain/editor_rules.h"

class TestEditorRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row holds a record and the text expected for it; the price is text in the first row and
    // a JSON number in the others.
    void priceShownAsReceived_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << R"({"price": "45.50"})"
                              << "₺45.50";
        QTest::newRow("integer") << R"({"price": 45})"
                                 << "₺45";
        QTest::newRow("real") << R"({"price": 12.5})"
                              << "₺12.5";
        // A real without a fraction keeps its ".0", while the integer 45 above gets none: the
        // shown text follows the JSON number type, not just the value.
        QTest::newRow("whole real") << R"({"price": 320.0})"
                                    << "₺320.0";
    }
    void priceShownAsReceived() {
        QFETCH(QString, record);
        QFETCH(QString, shown);
        QCOMPARE(editor::priceText(Json::parse(record.toStdString())), shown);
    }

    void categoryLookups() {
        const Json categories =
            Json::parse(R"([{"id": 1, "name": "Çorbalar"}, {"id": 2, "name": "Tatlılar"}])");
        QCOMPARE(editor::categoryNameOf(categories, Json::parse(R"({"category_id": 2})")),
                 QStringLiteral("Tatlılar"));
        QCOMPARE(editor::categoryNameOf(categories, Json::parse(R"({"category_id": 9})")),
                 QStringLiteral("Bilinmeyen"));
        // The text "2" does not match the numeric id 2, so the lookup falls back to the name for
        // unknown categories, as it does for a missing key.
        QCOMPARE(editor::categoryNameOf(categories, Json::parse(R"({"category_id": "2"})")),
                 QStringLiteral("Bilinmeyen"));
        QCOMPARE(editor::categoryNameOf(categories, Json::parse(R"({})")),
                 QStringLiteral("Bilinmeyen"));
        const Json products = Json::parse(
            R"([{"category_id": 1}, {"category_id": 1}, {"category_id": "1"}, {"category_id": 2}, {}])");
        // Only the first two products count for category 1: the third has the text "1", the fourth
        // belongs to 2 and the last has no category.
        QCOMPARE(editor::productCount(products, categories[0]), 2);
        QCOMPARE(editor::productCount(products, Json::parse(R"({"id": 3})")), 0);
        // Ids compare as JSON values: a whole real is its integer, a text is not a number;
        // a null id is no id.
        const Json mixed = Json::parse(
            R"([{"category_id": 2.0}, {"category_id": 2}, {"category_id": 2.5}, {"category_id": null}])");
        // One object built from the whole list answers for several categories. Here 2.0 and 2 fall
        // together, giving 2 for id 2, and 2.5 stays on its own.
        const editor::ProductCounts counts(mixed);
        QCOMPARE(counts.of(Json::parse(R"({"id": 2})")), 2);
        QCOMPARE(counts.of(Json::parse(R"({"id": 2.5})")), 1);
        QCOMPARE(counts.of(Json::parse(R"({"id": "2"})")), 0);
        // The list does hold a product with a null category, yet a category with a null id still
        // counts 0.
        QCOMPARE(counts.of(Json::parse(R"({"id": null})")), 0);
        QCOMPARE(counts.of(Json::parse(R"({})")), 0);
        QCOMPARE(editor::categoryIcon(Json::parse(R"({"icon": "🍕"})")), QStringLiteral("🍕"));
        QCOMPARE(editor::categoryIcon(Json::parse(R"({})")), QStringLiteral("📁"));
        // A flag missing from the record reads as on; only the explicit false below turns it off.
        QVERIFY(editor::switchValue(Json::parse(R"({})"), "is_active"));
        QVERIFY(!editor::switchValue(Json::parse(R"({"is_active": false})"), "is_active"));
    }

    void reorderBodyNumbersTheWholeList() {
        const Json categories = Json::parse(R"([{"id": 7, "name": "a"}, {"id": 3}, {"id": 5}])");
        // Numbering starts at 0 and follows list order, not id order; the name is not sent.
        QCOMPARE(json::dump(editor::reorderBody(categories)),
                 QByteArray(R"({"categories":[{"id":7,"sort_order":0},{"id":3,"sort_order":1},)"
                            R"({"id":5,"sort_order":2}]})"));
        // Categories without an id are left out; the others are numbered as they follow.
        const Json partly = Json::parse(R"([{"name": "a"}, {"id": 3}, {"id": null}, {"id": 5}])");
        QCOMPARE(json::dump(editor::reorderBody(partly)),
                 QByteArray(R"({"categories":[{"id":3,"sort_order":0},{"id":5,"sort_order":1}]})"));
    }

    void productBodies() {
        editor::ProductInput input;
        input.categoryId = 4;
        input.name = QStringLiteral(" Ayran ");
        input.description = QString();
        input.details = QStringLiteral("Soğuk");
        input.price = 45;
        // The spaces around the name are kept, a null description becomes an empty text rather
        // than JSON null, and the whole price 45 is written as the real 45.0.
        QCOMPARE(
            json::dump(editor::productBody(input)),
            QByteArray(
                R"({"category_id":4,"name":" Ayran ","description":"","details":"Soğuk","price":45.0})"));
        input.categoryId.reset();
        // The first 19 bytes reach exactly to the end of null, so the check covers the category
        // alone.
        QCOMPARE(json::dump(editor::productBody(input)).left(19),
                 QByteArray(R"({"category_id":null)"));

        FormData form;
        input.price = 12.5;
        editor::fillProductForm(form, input, QStringLiteral("/tmp/photo_ab12.jpg"));
        QStringList names;
        QStringList values;
        for (const FormData::Field& field : form.fields()) {
            names << field.name;
            values << field.value;
        }
        QCOMPARE(names, QStringList({"category_id", "name", "description", "details", "price"}));
        // A form field has no null, so the unset category is sent as an empty text, unlike in the
        // JSON body above.
        QCOMPARE(values, QStringList({"", " Ayran ", "", "Soğuk", "12.5"}));
        QCOMPARE(form.files().size(), 1);
        QCOMPARE(form.files().first().name, QStringLiteral("image"));
        // The file name is the last part of the path, without its folder.
        QCOMPARE(form.files().first().fileName, QStringLiteral("photo_ab12.jpg"));
        QCOMPARE(form.files().first().contentType, QStringLiteral("image/jpeg"));
        FormData whole;
        input.price = 45;
        editor::fillProductForm(whole, input, QStringLiteral("/tmp/p.jpg"));
        // Price is the last field, and a whole price is written with ".0" here too, matching the
        // JSON body.
        QCOMPARE(whole.fields().last().value, QStringLiteral("45.0"));
    }
};

QTEST_MAIN(TestEditorRules)
#include "tst_editor_rules.moc"
