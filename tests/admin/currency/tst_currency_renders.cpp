// Draws the custom domain and currency screens in a left-to-right and a right-to-left
// language (PNG files when DAVAVI_SCREENSHOT_DIR is set), and checks that no text is laid
// out off the window.

#include <QtTest>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "app_fixture.h"
#include "currency_test_support.h"
#include "data_rows.h"
#include "debug_console.h"
#include "features/admin/currency/presentation/currency_price_management_screen.h"
#include "features/admin/currency/presentation/currency_settings_screen.h"
#include "features/admin/custom_domain/presentation/domain_settings_screen.h"
#include "finders.h"
#include "main.h"
#include "render_checks.h"
#include "requests.h"
#include "router/app_router.h"
#include "ui/dialog.h"

using devserver::Json;
using namespace settingstest;
using namespace testing;

// Each language row builds its own fixture, seeds it, then takes the screens in turn: push, wait
// for loading, draw, check, pop. The steps share one router and one store, so their order matters:
// a domain record is replaced only between screens, and each state is drawn by a newly made
// screen.
class TestSettingsRenders : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    void shot(const QString& name, const QString& language) { testing::shot(*f, name, language); }

    void checkInside(QWidget* within) { testing::checkInside(*f, within); }

    // Returns the concrete screen type, so callers can use its own methods without a cast. Waiting
    // for isLoading() to turn false keeps the drawing from catching a half-filled page. After 10
    // seconds qFail records a failure but does not leave the test, so the caller still gets the
    // screen and goes on.
    template <typename Screen>
    Screen* push(Screen* screen) {
        AppRouter::router()->push(screen);
        if (!QTest::qWaitFor([screen] { return !screen->isLoading(); }, 10000))
            QTest::qFail("the page did not finish loading", __FILE__, __LINE__);
        return screen;
    }

    // Clears the collection first, so that restaurant 1 has exactly one domain record whatever
    // earlier steps stored. Needs a live fixture in f.
    void storeDomain(const char* domain, const char* status) {
        auto& records = f->server.store().collection("domain_records");
        records.clear();
        Json record = Json::object();
        record["restaurant_id"] = 1;
        record["domain"] = domain;
        record["status"] = status;
        record["approved_at"] = nullptr;
        record["is_active"] = false;
        record["admin_notes"] = nullptr;
        f->server.store().insert("domain_records", record);
    }

private Q_SLOTS:
    // Qt Test runs this after every language row, also after one that failed, so the old fixture
    // is gone before the next row builds its own.
    void cleanup() { f.reset(); }

    void screens_data() { testing::addLanguageRows(); }
    void screens() {
        QFETCH(QString, language);
        f = std::make_unique<AppFixture>(language);
        f->signIn(QStringLiteral("admin"));
        seedCurrencies(f->server.store());
        storeSettings(f->server.store(), "TRY", {"TRY", "USD", "EUR", "GBP"});
        // Both prices are in USD, the currency of the price screen opened at the end, so that
        // screen has saved prices to show.
        storePrice(f->server.store(), 13, "USD", 0.8);
        storePrice(f->server.store(), 14, "USD", 0.4);
        f->go(QStringLiteral("/admin"));

        auto* domain = push(new DomainSettingsScreen);
        shot(QStringLiteral("domain-none"), language);
        checkInside(domain);
        AppRouter::router()->pop();

        storeDomain("menu.lezzetduragi.example", "pending_approval");
        domain = push(new DomainSettingsScreen);
        shot(QStringLiteral("domain-pending"), language);
        checkInside(domain);
        QVERIFY(click(domain, QStringLiteral("editDomainButton")));
        shot(QStringLiteral("domain-edit-dialog"), language);
        QVERIFY(AppDialog::current(domain));
        // The dialog is closed before the page is popped, so it is not left open when the next
        // screen is pushed.
        AppDialog::current(domain)->close();
        AppRouter::router()->pop();

        storeDomain("menu.lezzetduragi.example", "rejected");
        domain = push(new DomainSettingsScreen);
        // The rejected domain with a typing slip, and the message it gets.
        domain->findChild<QLineEdit*>(QStringLiteral("domainField"))
            ->setText(QStringLiteral("menu_yeni.example"));
        // The slip is the underscore in menu_yeni, which host names do not allow. The message
        // appears in answer to this click, so the picture has to come after it.
        QVERIFY(click(domain, QStringLiteral("requestDomainButton")));
        shot(QStringLiteral("domain-rejected"), language);
        checkInside(domain);
        AppRouter::router()->pop();

        auto* settings = push(new CurrencySettingsScreen);
        shot(QStringLiteral("currency-settings"), language);
        checkInside(settings);
        auto* page = settings->findChild<QScrollArea*>(QStringLiteral("currencySettingsList"));
        QVERIFY(page);
        // Scrolling to the end brings the lower part of the page into the second picture, and the
        // layout check is then repeated in that position.
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        shot(QStringLiteral("currency-settings-list"), language);
        checkInside(settings);

        // Pushed on top of the settings screen, which is still open; that is why two pops follow
        // at the end.
        auto* prices = push(new CurrencyPriceManagementScreen(
            "USD", Currency{"USD", "$", "Amerikan Doları", "🇺🇸"}));
        prices->selectCategory(5);
        prices->priceField(15)->setText(QStringLiteral("1.25"));
        shot(QStringLiteral("currency-prices"), language);
        checkInside(prices);
        AppRouter::router()->pop();
        AppRouter::router()->pop();
    }
};

QTEST_MAIN(TestSettingsRenders)
#include "tst_currency_renders.moc"
