// The reports screen against the in-process devserver: the seven figures, the staff cards,
// the occupied-tables sheet and failures.

#include <QtTest>

#include <QLabel>
#include <QPushButton>

#include "core/models/order_model.h"
#include "features/admin/restaurant/presentation/reports_screen.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "profile_test_support.h"
#include "ui/bottom_sheet.h"
#include "ui/pull_to_refresh.h"

using namespace profiletest;
using devserver::Json;

namespace {

// The order matters: figures() returns its values in this order and the tests pick them by
// position, such as [0] for today's orders, [1] for revenue, [3] for all tables and [4] for
// occupied ones. A new card also lengthens the expected lists.
const char* const kCards[] = {"todayOrdersCard",  "todayRevenueCard",   "activeOrdersCard",
                              "totalTablesCard",  "occupiedTablesCard", "totalCategoriesCard",
                              "totalProductsCard"};

}  // namespace

// Each test runs in a fresh Turkish app. The usual course is to set the dashboard's body with
// answer(), let open() load it, and read the labels by object name; answer() has to come first
// because opening the screen sends the request. Without answer() the figures come from the
// devserver's own store.
class TestReportsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    // Becomes null by itself when the screen is destroyed, where a plain pointer would be left
    // dangling.
    QPointer<ReportsScreen> screen;

    // Looks the texts up through the screen, so expected strings come in the language it shows.
    // Call it after open().
    const AppLocalizations* l10n() const { return AppLocalizations::of(screen); }

    // The next dashboard answers carry this body.
    void answer(const Json& body) {
        // Removes what an earlier call or a failure row has set, so the new body is the one that
        // answers.
        f->server.clearFaults();
        // A "fault" with status 200 is a normal success whose body the test chooses.
        f->server.injectFault("GET", QStringLiteral("/restaurant/dashboard"),
                              Fault::withStatus(200, body));
    }
    void open() {
        screen = openAboveHome<ReportsScreen>(*f);
        QTRY_VERIFY(screen && !screen->isLoading());
        QCoreApplication::processEvents();  // the new content is shown on the next turn
    }
    QStringList figures() {
        QStringList values;
        for (const char* card : kCards) {
            QWidget* w = visibleOne<QWidget>(screen, QString::fromLatin1(card));
            values << (w ? w->findChild<QLabel*>(QStringLiteral("statValue"))->text()
                         : QStringLiteral("<none>"));
        }
        return values;
    }
    // value() gives a null pointer past the end, so check the number of cards before using one.
    QWidget* staffCard(int index) {
        return visible<QWidget>(screen, QStringLiteral("staffStatsCard")).value(index);
    }
    // Goes down in two steps because the value label has the same object name in every small
    // figure of a card; searching the card for it directly would find the first one, whatever the
    // name asked for.
    QString mini(QWidget* card, const char* name) {
        return card->findChild<QWidget*>(QString::fromLatin1(name))
            ->findChild<QLabel*>(QStringLiteral("miniStatValue"))
            ->text();
    }
    // Taps the card as a user would. The result is null when no sheet opened, so callers verify
    // it.
    BottomSheet* openSheet() {
        QTest::mouseClick(visibleOne<QWidget>(screen, QStringLiteral("occupiedTablesCard")),
                          Qt::LeftButton);
        return f->root()->findChild<BottomSheet*>();
    }

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("tr")); }
    // The timeouts are set on the ApiClient class and outlive the fixture. Without the reset,
    // every test after a "time-out" row would run with a receive time of 250 ms. This slot also
    // runs after a failed test.
    void cleanup() {
        restoreTimeouts();
        f.reset();
    }

    void figuresFromTheStore() {
        open();
        // Opening the screen must load once, not twice.
        QCOMPARE(f->server.requests("GET", QStringLiteral("/restaurant/dashboard")).size(), 1);
        const QStringList values = figures();
        QVERIFY(!values.contains(QStringLiteral("<none>")));
        QCOMPARE(values[3], QString::number(f->server.store().collection("tables").size()));
        QVERIFY(values[1].startsWith(QStringLiteral("₺")));
        QCOMPARE(visible<QWidget>(screen, QStringLiteral("staffStatsCard")).size(), 4);
        QCOMPARE(shownTexts(screen, QStringLiteral("staffPerformanceLabel")),
                 QStringList{l10n()->staffPerformance()});
    }

    // Two ways for a figure to be absent: the stats map is missing altogether, or every key is
    // there with null.
    void missingFiguresReadZero_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("no stats") << R"({"staff_stats": []})";
        QTest::newRow("nulls")
            << R"({"stats": {"today_orders": null, "today_revenue": null, "active_orders": null,
             "total_tables": null, "occupied_tables": null, "total_categories": null, "total_products": null}})";
    }
    void missingFiguresReadZero() {
        QFETCH(QString, body);
        answer(Json::parse(body.toStdString()));
        open();
        // Revenue keeps its currency sign even for zero. With no staff entries the heading of that
        // section is hidden too, not just the cards.
        QCOMPARE(figures(), (QStringList{"0", "₺0", "0", "0", "0", "0", "0"}));
        QVERIFY(visible<QWidget>(screen, QStringLiteral("staffStatsCard")).isEmpty());
        QVERIFY(shownTexts(screen, QStringLiteral("staffPerformanceLabel")).isEmpty());
    }

    // The top figures and the staff cards treat numbers differently. Above, a value appears as
    // received: "1250.50" reads ₺1250.50 and 31.0 stays "31.0". On the staff cards revenue is in
    // whole units: 99.4 reads ₺99, while the text "bol" and a missing value both read ₺0.
    void revenueAsReceivedAndInWholeUnits() {
        answer(Json::parse(
            R"({"stats": {"today_orders": 12, "today_revenue": "1250.50", "active_orders": 3,
            "total_tables": 9, "occupied_tables": 5, "total_categories": 4, "total_products": 31.0},
            "staff_stats": [
              {"name": "Ayşe", "role": "admin", "today_orders": 2, "total_orders": 40, "total_revenue": "1250.50"},
              {"name": "Mehmet", "role": "editor", "total_revenue": 99.4},
              {"name": "Zeynep", "role": "kitchen", "total_revenue": "bol"},
              {"role": "waiter"},
              {"name": "", "today_orders": 1}
            ]})"));
        open();
        QCOMPARE(figures(), (QStringList{"12", "₺1250.50", "3", "9", "5", "4", "31.0"}));
        // Also makes the staffCard() calls below sound, as they rely on these five cards.
        QCOMPARE(visible<QWidget>(screen, QStringLiteral("staffStatsCard")).size(), 5);
        QCOMPARE(mini(staffCard(0), "revenueMiniStat"), formatMoney(1250.50));
        QCOMPARE(mini(staffCard(0), "todayMiniStat"), QStringLiteral("2"));
        QCOMPARE(mini(staffCard(0), "totalMiniStat"), QStringLiteral("40"));
        QCOMPARE(mini(staffCard(1), "revenueMiniStat"), QStringLiteral("₺99"));
        QCOMPARE(mini(staffCard(2), "revenueMiniStat"), QStringLiteral("₺0"));
        QCOMPARE(mini(staffCard(3), "revenueMiniStat"), QStringLiteral("₺0"));
        QCOMPARE(mini(staffCard(3), "todayMiniStat"), QStringLiteral("0"));

        // Only "admin" is the red Admin; every other role, or none, reads as a waiter.
        QCOMPARE(shownTexts(screen, QStringLiteral("staffRoleLabel")),
                 (QStringList{"Admin", l10n()->waiter(), l10n()->waiter(), l10n()->waiter(),
                              l10n()->waiter()}));
        // name() leaves out the alpha part and writes lower case, so the style sheet is searched
        // for "#f44336".
        QVERIFY(staffCard(0)
                    ->findChild<QLabel*>(QStringLiteral("staffRoleLabel"))
                    ->styleSheet()
                    .contains(QColor::fromRgba(0xFFF44336).name()));
        // The kitchen role gets the same blue as a waiter, "#2196f3".
        QVERIFY(staffCard(2)
                    ->findChild<QLabel*>(QStringLiteral("staffRoleLabel"))
                    ->styleSheet()
                    .contains(QColor::fromRgba(0xFF2196F3).name()));
        // No name: the staff word and its first letter; an empty name: "?".
        QCOMPARE(shownTexts(screen, QStringLiteral("staffNameLabel")),
                 (QStringList{"Ayşe", "Mehmet", "Zeynep", l10n()->staff(), ""}));
        QCOMPARE(shownTexts(screen, QStringLiteral("staffAvatar")),
                 (QStringList{"A", "M", "Z", l10n()->staff().left(1).toUpper(), "?"}));
    }

    // The two counts disagree on purpose: the stats say 5, the list holds 2. The card shows the
    // first and the sheet's header the second.
    void sheetCountsItsEntries() {
        answer(Json::parse(R"({"stats": {"occupied_tables": 5}, "occupied_tables_list": [
              {"id": 1, "name": "Masa 1", "category": {"id": 1, "name": "Salon"}},
              {"id": 2, "name": "<i>VIP</i>", "category": null}]})"));
        open();
        QCOMPARE(figures()[4], QStringLiteral("5"));
        BottomSheet* sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(shownTexts(sheet, QStringLiteral("occupiedTablesHeader")),
                 QStringList{"Dolu Masalar (2)"});
        QCOMPARE(shownTexts(sheet, QStringLiteral("tableNameLabel")),
                 (QStringList{"Masa 1", "<i>VIP</i>"}));
        // One label for two tables: an entry whose category is null gets none, not an empty one.
        QCOMPARE(shownTexts(sheet, QStringLiteral("tableCategoryLabel")), QStringList{"Salon"});
        // By default a QLabel detects markup and would draw this name in italics. Plain text shows
        // the tags as they were typed.
        QCOMPARE(
            sheet->findChildren<QLabel*>(QStringLiteral("tableNameLabel")).last()->textFormat(),
            Qt::PlainText);
        sheet->close();
    }

    void emptySheet() {
        // One occupied table by the figure, none in the list: the header and the message follow
        // the list.
        answer(Json::parse(R"({"stats": {"occupied_tables": 1}, "occupied_tables_list": []})"));
        open();
        BottomSheet* sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(shownTexts(sheet, QStringLiteral("occupiedTablesHeader")),
                 QStringList{"Dolu Masalar (0)"});
        QCOMPARE(shownTexts(sheet, QStringLiteral("noOccupiedTablesLabel")),
                 QStringList{l10n()->noOccupiedTables()});
        // A tap beside the sheet closes it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        // The sheet is not removed at once after the tap, hence the wait.
        QTRY_VERIFY(!f->root()->findChild<BottomSheet*>());
    }

    // The first three causes go to failureFault(). "shape" is a different kind of failure: the
    // request succeeds with status 200, but the JSON has a list where a map belongs.
    void failuresKeepTheLastData_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("time-out") << "time-out";
        QTest::newRow("server error") << "5xx";
        QTest::newRow("dropped connection") << "dropped";
        QTest::newRow("stats not a map") << "shape";
    }
    // Fails twice with the same cause, once with nothing loaded and once with data on show, with a
    // successful retry in between. The first failure must leave an error and a button, the second
    // must leave the data in place.
    void failuresKeepTheLastData() {
        QFETCH(QString, cause);
        // A failed first load tells of the failure and offers a retry; it shows no figures,
        // since zeros would tell of a day without sales.
        if (cause == QLatin1String("shape"))
            answer(Json::parse(R"({"stats": [1, 2]})"));
        else
            f->server.injectFault("GET", QStringLiteral("/restaurant/dashboard"),
                                  failureFault(cause));
        // In the "time-out" row the answer comes after 1500 ms but the client waits 250 ms, so
        // loading ends with the failure.
        open();
        // Called without a message, the text is just the fixed beginning. What follows it depends
        // on the cause and is not compared.
        QVERIFY(lastSnack().startsWith(l10n()->errorWithMessage(QString())));
        QCOMPARE(snackBars().last().background, SnackBar().background);  // the default style
        QCOMPARE(figures(), QStringList(7, QStringLiteral("<none>")));
        auto* retry = visibleOne<QPushButton>(screen, QStringLiteral("retryButton"));
        QVERIFY(retry);
        QVERIFY(visibleOne<QLabel>(screen, QStringLiteral("errorText"))
                    ->text()
                    .startsWith(l10n()->errorWithMessage(QString())));

        // The retry loads; a failure after that keeps what it showed.
        f->server.clearFaults();
        // The shortened timeouts still hold here, but this answer has no delay and arrives within
        // them.
        answer(Json::parse(R"({"stats": {"today_orders": 7}, "staff_stats": [{"name": "Ali"}]})"));
        QTest::mouseClick(retry, Qt::LeftButton);
        // Reads the figures again until the reloaded content is shown.
        QTRY_COMPARE(figures()[0], QStringLiteral("7"));
        auto* list = screen->findChild<PullToRefreshArea*>(QStringLiteral("reportsList"));
        QVERIFY(list);
        f->server.clearFaults();
        // This time the stats are a proper map and the staff list is the part of the wrong kind,
        // so the failure comes halfway through the answer.
        if (cause == QLatin1String("shape"))
            answer(Json::parse(R"({"stats": {"today_orders": 9}, "staff_stats": {"name": "x"}})"));
        else
            f->server.injectFault("GET", QStringLiteral("/restaurant/dashboard"),
                                  failureFault(cause));
        // The first failure has already shown a message, so the second is recognised by the count
        // going up.
        const int before = snackBars().size();
        list->refresh();
        // The indicator must stop after a failure as well, or the list would seem to load for
        // ever.
        QTRY_VERIFY(!list->isRefreshing());
        QTRY_VERIFY(snackBars().size() > before);
        QVERIFY(!screen->isLoading());
        // A wrong-kind staff list keeps the stats taken before it.
        QTRY_COMPARE(figures()[0],
                     cause == QLatin1String("shape") ? QStringLiteral("9") : QStringLiteral("7"));
        // Ali comes from the retry. He stays in every row, also in "shape", where the figure
        // beside him has already moved from 7 to 9.
        QTRY_COMPARE(shownTexts(screen, QStringLiteral("staffNameLabel")), QStringList{"Ali"});
    }
};

QTEST_MAIN(TestReportsScreen)
#include "tst_reports_screen.moc"
