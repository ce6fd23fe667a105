// An administrator's evening with the domain and currency screens, from start to end, against
// the devserver's own data (nothing injected): a domain is requested, seen pending and
// changed; two currencies are enabled, put in order and saved; one of them is opened, its
// prices converted, rounded and saved, and on reopening they show as saved.

#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "app_fixture.h"
#include "debug_console.h"
#include "features/admin/currency/presentation/currency_settings_screen.h"
#include "features/admin/custom_domain/presentation/domain_settings_screen.h"
#include "finders.h"
#include "l10n/app_localizations.h"
#include "requests.h"
#include "router/app_router.h"
#include "ui/dialog.h"
#include "ui/localization_scope.h"
#include "ui/reorderable_list.h"

using devserver::Json;
using namespace testing;

// Drives the domain and currency screens through their real widgets and checks each result both on
// screen and in the devserver's store. Every slot starts from a new fixture, signed in as admin
// and standing at /admin, so one slot's records never reach the other. A slot pushes its screen on
// the router, waits for isLoading to fall, and then clicks and types by object name. Answers
// arrive through the event loop, so a step that talks to the server is followed by a QTRY_ check
// before its outcome is read.
class TestSettingsFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // Asked anew at each use, so the expected words are those of the language in force at that
    // moment.
    const AppLocalizations* l10n() { return LocalizationScope::current(); }

    // The chips share one object name, so the currency is told by the dynamic property "code".
    // Null means no visible chip carries that code.
    QPushButton* chip(QWidget* screen, const QString& code) {
        for (QPushButton* c : visible<QPushButton>(screen, QStringLiteral("currencyChip"))) {
            if (c->property("code").toString() == code) return c;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<AppFixture>();
        f->signIn(QStringLiteral("admin"));
        f->go(QStringLiteral("/admin"));
    }
    void cleanup() { f.reset(); }

    void requestSeePendingAndChangeADomain() {
        auto* screen = new DomainSettingsScreen;
        AppRouter::router()->push(screen);
        QTRY_VERIFY(!screen->isLoading());
        QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("domainField")),
                         QStringLiteral("menu.lezzet.example"));
        QVERIFY(click(screen, QStringLiteral("requestDomainButton")));
        QTRY_COMPARE(shownText(screen, QStringLiteral("statusLabel")), l10n()->pendingApproval());
        // A pending record takes the form away: a second request must not be offered while the
        // first one waits.
        QVERIFY(!visibleOne<QWidget>(screen, QStringLiteral("requestForm")));

        QVERIFY(click(screen, QStringLiteral("editDomainButton")));
        AppDialog* dialog = AppDialog::current(screen);
        QVERIFY(dialog);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("editDomainField"));
        QVERIFY(field);
        // The field opens with the present domain in it; without the selection the typed name
        // would be added to the old one.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("qr.lezzet.example"));
        QVERIFY(click(dialog, QStringLiteral("saveButton")));
        // The new name appears only after the change was answered, so the checks below cannot pass
        // on the state before it.
        QTRY_COMPARE(shownText(screen, QStringLiteral("statusDomainLabel")), "qr.lezzet.example");
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(snackTexts().last(), l10n()->saved() + "!");
        QCOMPARE(shownText(screen, QStringLiteral("statusLabel")), l10n()->pendingApproval());
        const Json& records = f->server.store().collection("domain_records");
        // The change rewrites the one record. A second record here would mean that it was filed as
        // a new request.
        QCOMPARE(int(records.size()), 1);
        QCOMPARE(records[0]["domain"], "qr.lezzet.example");
        QCOMPARE(records[0]["status"], "pending_approval");
    }

    void enableOrderSaveAndPriceTwoCurrencies() {
        auto* settings = new CurrencySettingsScreen;
        AppRouter::router()->push(settings);
        QTRY_VERIFY(!settings->isLoading());
        // TRY is enabled from the start, so these two clicks give TRY, USD, EUR and leave EUR at
        // index 2.
        QTest::mouseClick(chip(settings, "USD"), Qt::LeftButton);
        QTest::mouseClick(chip(settings, "EUR"), Qt::LeftButton);
        // EUR before USD, by keyboard on its handle.
        auto* list = visibleOne<ReorderableList>(settings, QStringLiteral("enabledCurrencyList"));
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        list->handle(2)->setFocus();
        // Ctrl+Up moves the row up by one place: EUR goes from index 2 to 1 and USD drops to 2.
        QTest::keyClick(list->handle(2), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(settings->enabledCurrencies(), QStringList({"TRY", "EUR", "USD"}));
        QVERIFY(click(settings, QStringLiteral("saveButton")));
        // hasChanges falls once the save is through; the store is read only after that.
        QTRY_VERIFY(!settings->hasChanges());
        QCOMPARE(f->server.store().collection("currency_settings")[0]["enabled_currencies"],
                 Json::array({"TRY", "EUR", "USD"}));

        // The dollar's prices: converted, rounded, saved.
        list = visibleOne<ReorderableList>(settings, QStringLiteral("enabledCurrencyList"));
        QVERIFY(list);
        // After the reordering row 2 is the dollar, which the currency code below confirms.
        QTest::mouseClick(list->row(2), Qt::LeftButton);
        auto* prices =
            qobject_cast<CurrencyPriceManagementScreen*>(AppRouter::router()->currentPage());
        QVERIFY(prices);
        QCOMPARE(prices->currencyCode(), "USD");
        QTRY_VERIFY(!prices->isLoading());
        QVERIFY(click(prices, QStringLiteral("convertButton")));
        // An idle screen alone proves nothing, as it is idle before the conversion too; a filled
        // first price shows that the conversion has arrived.
        QTRY_VERIFY(!prices->isLoading() && prices->priceField(1)->text() != "");
        QVERIFY(click(prices, QStringLiteral("roundButton")));
        // Read through priceText and not priceField, because a row that was never scrolled to has
        // no field yet.
        for (qint64 id = 1; id <= 16; ++id) {
            const double value = prices->priceText(id).toDouble();
            // Doubling gives a whole number just for multiples of 0.5: 3.5 becomes 7 and passes,
            // 3.25 becomes 6.5, is rounded to 7 and fails.
            QCOMPARE(value * 2, std::round(value * 2));
        }
        // Kept as text, to be compared with what the reopened screen shows.
        const QString soup = prices->priceField(1)->text();
        QVERIFY(click(prices, QStringLiteral("saveButton")));
        // Both must hold before leaving: nothing left to save and no save still on its way.
        QTRY_VERIFY(!prices->hasChanges() && !prices->isSaving());
        QVERIFY(click(prices, QStringLiteral("backButton")));
        QTRY_COMPARE(AppRouter::router()->currentPage(), settings);

        // Opened again: the saved prices on green.
        list = visibleOne<ReorderableList>(settings, QStringLiteral("enabledCurrencyList"));
        QVERIFY(list);
        QTest::mouseClick(list->row(2), Qt::LeftButton);
        prices = qobject_cast<CurrencyPriceManagementScreen*>(AppRouter::router()->currentPage());
        QVERIFY(prices);
        QTRY_VERIFY(!prices->isLoading());
        // The last rows are built as the list is scrolled to them.
        QScrollBar* bar = prices->findChild<QScrollArea*>(QStringLiteral("productPriceList"))
                              ->verticalScrollBar();
        QVERIFY(bar);
        // Building rows can make the list longer and move its maximum, so one jump to the end may
        // not be enough. The 50 steps bound the wait; if row 16 never appears, the field check
        // below fails.
        for (int step = 0; step < 50 && !prices->priceField(16); ++step) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        // Rounded to zero a price is not saved (0 is not above 0); every other one is.
        for (qint64 id = 1; id <= 16; ++id) {
            QLineEdit* field = prices->priceField(id);
            QVERIFY(field);
            // Colour and content must agree in both directions: a filled field is green and an
            // empty one is not.
            QCOMPARE(field->styleSheet().contains("#e8f5e9", Qt::CaseInsensitive),
                     !field->text().isEmpty());
        }
        QCOMPARE(prices->priceField(1)->text(), soup);
    }
};

QTEST_MAIN(TestSettingsFlow)
#include "tst_settings_flow.moc"
