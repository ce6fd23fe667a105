/*
 * Takes one admin session per language through the settings and QR pages, with a picture at each
 * stop and a layout check on the full pages. The stops build on each other: the extra records must
 * be stored before the list loads, and the warning dialog and then the form's sheet must be gone
 * before a card is clicked. The pages are reached by clicks once the admin home is open, so each
 * step works on the page the step before it left on screen.
 */
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>

#include "data_rows.h"
#include "features/admin/qr/presentation/qr_code_form.h"
#include "features/admin/qr/presentation/qr_code_view.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/qr/presentation/qr_detail_screen.h"
#include "main.h"
#include "render_checks.h"
#include "settings_menu_support.h"
#include "ui/bottom_sheet.h"
#include "ui/dialog.h"

using namespace settingstest;

// Draws the settings menu, the QR menus list, its form for both types and a QR detail in a
// left-to-right and a right-to-left language (PNG files when DAVAVI_SCREENSHOT_DIR is set),
// and checks that no text is laid out off the window.
class TestSettingsRenders : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    void shot(const QString& name, const QString& language) { testing::shot(*f, name, language); }

    void checkInside(QWidget* within) { testing::checkInside(*f, within); }

    // Adds a general menu without categories and a category menu with five, so the list shows both
    // kinds next to the backend's own menus.
    void seedMoreMenus() {
        devserver::DataStore& store = f->server.store();
        const char* names[] = {"Teras", "Kahvaltı Menüsü"};
        for (int i = 0; i < 2; ++i) {
            Json record = Json::object();
            record["restaurant_id"] = 1;
            record["name"] = names[i];
            record["type"] = i == 0 ? "general" : "category";
            record["code"] = i == 0 ? "teras" : "kahvalti-menusu";
            record["category_ids"] = i == 0 ? Json::array() : Json::parse("[6,5,1,2,3]");
            store.insert("qr_codes", record);
        }
        // The active domain gives the detail page its custom address, so the picture includes the
        // badge.
        Json domain = Json::object();
        domain["restaurant_id"] = 1;
        domain["domain"] = "menu.demo-restoran.com";
        domain["status"] = "active";
        domain["is_active"] = true;
        store.insert("domain_records", domain);
    }

private Q_SLOTS:
    void cleanup() { f.reset(); }

    void screens_data() { testing::addLanguageRows(); }
    void screens() {
        QFETCH(QString, language);
        f = std::make_unique<AppFixture>(language);
        f->signIn(QStringLiteral("admin"));
        seedMoreMenus();
        auto* home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        // Testing the pointer inside the wait makes a wrong page fail the check and not crash on a
        // null pointer.
        QTRY_VERIFY(home && !home->isLoading());
        home->selectTab(AdminHomeScreen::settingsTab);
        shot(QStringLiteral("settings-menu"), language);
        checkInside(home);

        QTest::mouseClick(entry(home, QStringLiteral("qrCodes")), Qt::LeftButton);
        auto* list = qobject_cast<QrCodesScreen*>(currentPage());
        QTRY_VERIFY(list && !list->isLoading());
        shot(QStringLiteral("qr-list"), language);
        checkInside(list);

        QVERIFY(click(list, QStringLiteral("addQrButton")));
        QTRY_VERIFY(f->root()->findChild<QrCodeForm*>());
        auto* form = f->root()->findChild<QrCodeForm*>();
        QVERIFY(form);
        form->findChild<QLineEdit*>(QStringLiteral("nameField"))
            ->setText(QStringLiteral("Bahçe 2"));
        shot(QStringLiteral("qr-form-general"), language);
        QVERIFY(click(form, QStringLiteral("categoryTypeButton")));
        // The chips are collected after the switch to the category type. value() gives null for an
        // index past the end, where at() would assert.
        const auto chips = visible<QPushButton>(form, QStringLiteral("categoryChip"));
        QTest::mouseClick(chips.value(1), Qt::LeftButton);
        QTest::mouseClick(chips.value(3), Qt::LeftButton);
        shot(QStringLiteral("qr-form-category"), language);
        // Back to the general type with the name cleared: saving is then refused, which brings up
        // the warning that the next picture shows.
        QVERIFY(click(form, QStringLiteral("generalTypeButton")));
        QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("nameField")));
        form->findChild<QLineEdit*>(QStringLiteral("nameField"))->clear();
        QVERIFY(click(form, QStringLiteral("saveButton")));
        QTRY_VERIFY(AppDialog::current(f->root()));
        shot(QStringLiteral("qr-form-warning"), language);
        AppDialog::current(f->root())->close();
        // Waits until the dialog is gone before closing the sheet beneath it.
        QTRY_VERIFY(!AppDialog::current(f->root()));
        BottomSheet* sheet = BottomSheet::of(form);
        sheet->close();
        // The form has to leave the window first, as the cards lie on the list behind it.
        QTRY_VERIFY(!f->root()->findChild<QrCodeForm*>());

        const auto cards = visible<QWidget>(list, QStringLiteral("qrCard"));
        QVERIFY(click(cards.value(3), QStringLiteral("viewQrButton")));
        auto* detail = qobject_cast<QrDetailScreen*>(currentPage());
        QTRY_VERIFY(detail && !detail->isLoading());
        QTRY_VERIFY(detail->findChild<QrCodeView*>());
        // The logo can come later than the page itself; without this wait the picture might be
        // taken before it is drawn.
        QTRY_VERIFY(detail->findChild<QrCodeView*>()->hasLogo());
        shot(QStringLiteral("qr-detail"), language);
        checkInside(detail);
    }
};

QTEST_MAIN(TestSettingsRenders)
#include "tst_settings_renders.moc"
