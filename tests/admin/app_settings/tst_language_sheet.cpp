/*
 * Checks the language sheet at two levels: its static table and filter called directly, and a live
 * widget driven by typed text, taps and drags. init builds a fresh English fixture for each run
 * and cleanup destroys it, so a locale set by one test does not reach the next. Tests of the sheet
 * alone put a LanguageBottomSheet with their own callback over a page, mostly through sheetWith.
 * Tests of applying, dismissing and dragging go through showLanguageBottomSheet, which also
 * changes the locale and closes the sheet. Rows are found by object name and read through dynamic
 * properties such as code, current and animationMs, so those strings must match the widget's.
 */
#include <QtTest>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "core/di/injection.h"
#include "core/services/locale_service.h"
#include "core/storage/preferences.h"
#include "features/admin/app_settings/presentation/language_bottom_sheet.h"
#include "finders.h"
#include "l10n/app_localizations.h"
#include "pages.h"
#include "render_checks.h"
#include "requests.h"
#include "ui/bottom_sheet.h"
#include "ui/localization_scope.h"

using namespace testing;

// The interface-language sheet: its 42 rows and their search, the current language's chip
// and mark, and the opener that applies a tapped language and closes the sheet.
class TestLanguageSheet : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // Keeps the order of the entries, so comparing the result also checks the order and not just
    // the membership.
    static QStringList codesOf(const QList<LanguageBottomSheet::Entry>& entries) {
        QStringList codes;
        for (const auto& entry : entries) codes << entry.first;
        return codes;
    }
    // Reads the codes from the visible row widgets, so a row hidden by a search is left out.
    // Comparing this with codesOf ties what is on screen to the table.
    static QStringList shownRows(QWidget* sheet) {
        QStringList codes;
        for (QWidget* row : visible<QWidget>(sheet, QStringLiteral("languageRow")))
            codes << row->property("code").toString();
        return codes;
    }
    // Taps a row where a person would: on the row itself.
    static void tap(QWidget* row) {
        // Walks from the row up through its parents and scrolls each scroll area on the way, so a
        // row far down the list is in view before it is clicked. The row must not be null, because
        // findChild is called on it below.
        for (QWidget* w = row; w; w = w->parentWidget()) {
            if (auto* list = qobject_cast<QScrollArea*>(w)) list->ensureWidgetVisible(row);
        }
        QWidget* frame = row->findChild<QWidget*>(QStringLiteral("languageRowFrame"));
        // QVERIFY in a helper returns from the helper alone. The failure is recorded, but the
        // calling test carries on with its next line.
        QVERIFY(frame);
        QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
    }
    // Looks among visible rows, so a language that is filtered out gives nullptr just like an
    // unknown code. Callers check the result before reading its properties.
    static QWidget* row(QWidget* sheet, const QString& code) {
        for (QWidget* r : visible<QWidget>(sheet, QStringLiteral("languageRow")))
            if (r->property("code").toString() == code) return r;
        return nullptr;
    }
    // A sheet shown over the home, with its own callback.
    LanguageBottomSheet* sheetWith(std::function<void(const QString&)> onSelect) {
        f->signIn(QStringLiteral("admin"));
        QWidget* home = f->go(QStringLiteral("/admin"));
        // Without a home page there is no context for the texts and no parent for the sheet, so
        // the caller gets nullptr and has to verify it.
        if (!home) return nullptr;
        auto* sheet = new LanguageBottomSheet(getIt.get<LocaleService>(),
                                              AppLocalizations::of(home), onSelect);
        BottomSheetOptions options;
        BottomSheet::show(home, sheet, options);
        // Handles the events queued by showing the sheet, so that callers can look for visible
        // rows at once.
        QCoreApplication::processEvents();
        return sheet;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("en")); }
    void cleanup() { f.reset(); }

    void theTableHoldsTheFortyTwoLanguages() {
        // The numbered checks below depend on the order by code. Adding a language shifts the
        // indexes after it, and also the count, which the subtitle and clear-button tests repeat.
        const auto& all = LanguageBottomSheet::_supportedLanguages();
        QCOMPARE(all.size(), 42);
        QCOMPARE(all.first().first, QStringLiteral("ar"));
        QCOMPARE(all.last().first, QStringLiteral("zh"));
        QStringList codes = codesOf(all);
        QStringList sorted = codes;
        sorted.sort();
        QCOMPARE(codes, sorted);
        // The second character is U+02BB, a turned comma and not an ASCII apostrophe, so it is
        // written as an escape to keep the two from being confused.
        QCOMPARE(all[39].second.nativeName, QStringLiteral("O\u02BBzbek"));
        QCOMPARE(all[0].second.flag, QStringLiteral("\U0001F1F8\U0001F1E6"));   // SA
        QCOMPARE(all[27].second.flag, QStringLiteral("\U0001F1E7\U0001F1F7"));  // pt: BR
        // A flag stands for a country, so two languages may share one and it cannot serve as a key
        // for a row.
        QCOMPARE(all[15].second.flag, all[34].second.flag);                     // hi and ta: IN
        QCOMPARE(all[8].second.flag, QStringLiteral("\U0001F1FA\U0001F1F8"));   // en: US
        QCOMPARE(all[12].first, QStringLiteral("fil"));
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("upper-case code") << "TR" << QStringList{"tr"};
        QTest::newRow("lower-case code") << "tr" << QStringList{"tr"};
        // A query matches anywhere in a name, English or native: "ch" is found in Czech, Deutsch,
        // French, Dutch and Chinese, though no listed code contains it.
        QTest::newRow("ch") << "ch" << QStringList{"cs", "de", "fr", "nl", "zh"};
        // Codes and native names count together: sk matches by its code, while Dansk, Hrvatski,
        // Norsk and Svenska match by their native names.
        QTest::newRow("sk") << "sk" << QStringList{"da", "hr", "no", "sk", "sv"};
        QTest::newRow("Cyrillic") << "ру" << QStringList{"ru"};
        QTest::newRow("Chinese") << "中" << QStringList{"zh"};
        // The query is not trimmed. "english" followed by a blank occurs in no name, so the result
        // is empty.
        QTest::newRow("a trailing blank") << "english " << QStringList{};
        // Case is ignored beyond ASCII too: "ČEŠ" finds Čeština.
        QTest::newRow("capitals in the native name") << "ČEŠ" << QStringList{"cs"};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, codes);
        // The filter is checked by itself first, so a failure here points to the matching and one
        // further down to the widget.
        QCOMPARE(codesOf(LanguageBottomSheet::filter(query)), codes);
        LanguageBottomSheet* sheet = sheetWith([](const QString&) {});
        QVERIFY(sheet);
        QVERIFY(sheet->findChild<QLineEdit*>(QStringLiteral("searchField")));
        sheet->findChild<QLineEdit*>(QStringLiteral("searchField"))->setText(query);
        // No events are processed after setText, so the rows have to be updated within the call,
        // by the text-changed signal.
        QCOMPARE(shownRows(sheet), codes);
        QCOMPARE(isShown(sheet, QStringLiteral("emptyResult")), codes.isEmpty());
        if (codes.isEmpty())
            QCOMPARE(labelText(sheet, QStringLiteral("emptyText")),
                     QStringLiteral("Search language..."));
        // The count stays with the table.
        QCOMPARE(labelText(sheet, QStringLiteral("sheetSubtitle")), QStringLiteral("42 language"));
    }

    void anEmptySearchListsAllWithTheCurrentMarked() {
        LanguageBottomSheet* sheet = sheetWith([](const QString&) {});
        QVERIFY(sheet);
        QCOMPARE(shownRows(sheet), codesOf(LanguageBottomSheet::_supportedLanguages()));
        QCOMPARE(labelText(sheet, QStringLiteral("sheetTitle")), QStringLiteral("Select Language"));
        QCOMPARE(labelText(sheet, QStringLiteral("currentChip")),
                 QStringLiteral("\U0001F1FA\U0001F1F8 EN"));
        QVERIFY(row(sheet, "en"));
        QVERIFY(row(sheet, "en")->property("current").toBool());
        QVERIFY(row(sheet, "en")->findChild<QWidget*>(QStringLiteral("currentCheck")));
        QVERIFY(row(sheet, "tr"));
        QVERIFY(!row(sheet, "tr")->property("current").toBool());
        QVERIFY(row(sheet, "ar"));
        // The duration rises with the position in the list: 200 for the first row and 350 for de.
        // Then it stops growing, as fil at index 12 and zh at index 41 both have 500.
        QCOMPARE(row(sheet, "ar")->property("animationMs").toInt(), 200);
        QVERIFY(row(sheet, "fil"));
        QCOMPARE(row(sheet, "fil")->property("animationMs").toInt(), 500);
        QVERIFY(row(sheet, "zh"));
        QCOMPARE(row(sheet, "zh")->property("animationMs").toInt(), 500);
        QVERIFY(row(sheet, "de"));
        QCOMPARE(row(sheet, "de")->property("animationMs").toInt(), 350);
    }

    void theClearButtonBringsTheListBack() {
        LanguageBottomSheet* sheet = sheetWith([](const QString&) {});
        QVERIFY(!isShown(sheet, QStringLiteral("clearButton")));
        // Types real keys instead of setting the text, so the list is filtered after "s" and again
        // after "sv".
        QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("searchField")),
                         QStringLiteral("sv"));
        QVERIFY(isShown(sheet, QStringLiteral("clearButton")));
        QCOMPARE(shownRows(sheet), QStringList{"sv"});
        QVERIFY(click(sheet, QStringLiteral("clearButton")));
        QCOMPARE(shownRows(sheet).size(), 42);
        QVERIFY(!isShown(sheet, QStringLiteral("clearButton")));
    }

    // Uses a service of its own instead of the registered one, so the chip follows the service
    // handed to the sheet while the app itself runs in English.
    void theStartUpLocaleMarksTurkish() {
        // A service that was never initialised holds tr_TR.
        auto service = std::make_shared<LocaleService>();
        QCOMPARE(service->locale().toString(), QStringLiteral("tr_TR"));
        f->root();
        auto* sheet =
            new LanguageBottomSheet(service, LocalizationScope::current(), [](const QString&) {});
        BottomSheet::show(f->root(), sheet, {});
        QCoreApplication::processEvents();
        QCOMPARE(labelText(sheet, QStringLiteral("currentChip")),
                 QStringLiteral("\U0001F1F9\U0001F1F7 TR"));
        QVERIFY(row(sheet, "tr"));
        QVERIFY(row(sheet, "tr")->property("current").toBool());

        // A language without a table shows the white flag and marks no row.
        QCoro::waitFor(service->setLocaleByCode(QStringLiteral("xx")));
        // A second sheet is built after the locale change and reads the new code when it is
        // created. The first one stays open beneath it, so the checks below look inside the new
        // sheet.
        auto* other =
            new LanguageBottomSheet(service, LocalizationScope::current(), [](const QString&) {});
        BottomSheet::show(f->root(), other, {});
        QCoreApplication::processEvents();
        QCOMPARE(labelText(other, QStringLiteral("currentChip")),
                 QStringLiteral("\U0001F3F3\uFE0F XX"));
        for (QWidget* r : visible<QWidget>(other, QStringLiteral("languageRow")))
            QVERIFY(!r->property("current").toBool());
    }

    // Tapping the current language is reported like any other tap. The second tap works because
    // the sheet is still open after the first.
    void theCurrentRowStillReportsItsCode() {
        QStringList chosen;
        LanguageBottomSheet* sheet = sheetWith([&chosen](const QString& code) { chosen << code; });
        QVERIFY(sheet);
        tap(row(sheet, "en"));
        QCOMPARE(chosen, QStringList{"en"});
        // The sheet itself neither changes the language nor closes.
        QVERIFY(BottomSheet::of(sheet) && !BottomSheet::of(sheet)->isClosed());
        QCOMPARE(getIt.get<LocaleService>()->locale().languageCode, QStringLiteral("en"));
        tap(row(sheet, "de"));
        QCOMPARE(chosen, (QStringList{"en", "de"}));
    }

    void choosingArabicTurnsTheAppRightToLeft() {
        f->signIn(QStringLiteral("admin"));
        QWidget* home = f->go(QStringLiteral("/admin"));
        QVERIFY(home);
        // A QPointer turns null when the sheet is deleted, so waiting for null below proves that
        // it is gone and not merely hidden.
        QPointer<BottomSheet> sheet = showLanguageBottomSheet(home);
        QVERIFY(sheet);
        QCOMPARE(sheet->size(), 0.75);
        QWidget* arabic = row(sheet, "ar");
        QVERIFY(arabic);
        tap(arabic);
        QTRY_VERIFY(!sheet);
        QCOMPARE(getIt.get<LocaleService>()->locale().languageCode, QStringLiteral("ar"));
        // The service already holds the new code here, but the scope, the root widget and the
        // stored preference may follow later, so these are polled. A key not yet stored reads as
        // an empty string, and the last check keeps retrying.
        QTRY_COMPARE(LocalizationScope::languageCode(), QStringLiteral("ar"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QTRY_COMPARE(f->root()->layoutDirection(), Qt::RightToLeft);
        QTRY_COMPARE(SharedPreferences::instanceNow()
                         ->getString(QStringLiteral("app_locale"))
                         .value_or(QString()),
                     QStringLiteral("ar"));
    }

    void aDismissedSheetChangesNothing() {
        f->signIn(QStringLiteral("admin"));
        QWidget* home = f->go(QStringLiteral("/admin"));
        QVERIFY(home);
        QPointer<BottomSheet> sheet = showLanguageBottomSheet(home);
        QVERIFY(sheet);
        // Clicks near the top-left corner of the BottomSheet widget, away from the rows, which
        // dismisses the sheet without a choice.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!sheet);
        QCOMPARE(getIt.get<LocaleService>()->locale().languageCode, QStringLiteral("en"));
        QCOMPARE(LocalizationScope::languageCode(), QStringLiteral("en"));
    }

    void draggingTheListMovesTheSheetFirst() {
        f->signIn(QStringLiteral("admin"));
        QWidget* home = f->go(QStringLiteral("/admin"));
        QVERIFY(home);
        QPointer<BottomSheet> sheet = showLanguageBottomSheet(home);
        QVERIFY(sheet && row(sheet, "ar"));
        QVERIFY(row(sheet, "ar"));
        QWidget* frame = row(sheet, "ar")->findChild<QWidget*>(QStringLiteral("languageRowFrame"));
        auto* list = sheet->findChild<QScrollArea*>(QStringLiteral("languageList"));
        QVERIFY(frame && list);
        const QPoint at = frame->rect().center();
        // Sends a move with the left button held. The offset is counted from the press point in
        // the frame's own coordinates, and the global position is worked out anew each time
        // because the frame moves with the sheet and the list.
        auto move = [&](int dy) {
            const QPointF local(at.x(), at.y() + dy);
            QMouseEvent event(QEvent::MouseMove, local, frame->mapToGlobal(local), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(frame, &event);
        };
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), frame->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &press);
        move(-100);
        // A short upward drag goes to the sheet alone: it grows from 0.75 but stays below 0.95,
        // and the list has not scrolled.
        QVERIFY(sheet->size() > 0.75 && sheet->size() < 0.95);
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        move(-1000);
        // Once the sheet has reached its limit of 0.95, the rest of the upward drag scrolls the
        // list.
        QCOMPARE(sheet->size(), 0.95);
        QVERIFY(list->verticalScrollBar()->value() > 0);
        move(2000);
        // The long way down undoes both: the list is back at its top and the sheet has shrunk to
        // its lower limit of 0.5.
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(sheet->size(), 0.5);
        // The release lands on the same row as the press, which without the moves between them
        // would be a tap on Arabic.
        QTest::mouseRelease(frame, Qt::LeftButton, {}, at);
        // A drag is no choice.
        QVERIFY(sheet && !sheet->isClosed());
        QCOMPARE(getIt.get<LocaleService>()->locale().languageCode, QStringLiteral("en"));
    }

    void dragsStayBetweenHalfAndAlmostAll() {
        f->signIn(QStringLiteral("admin"));
        QWidget* home = f->go(QStringLiteral("/admin"));
        QVERIFY(home);
        BottomSheet* sheet = showLanguageBottomSheet(home);
        QVERIFY(sheet);
        QWidget* handle = sheet->findChild<QWidget*>(QStringLiteral("bottomSheetHandle"));
        QVERIFY(handle);
        const QPoint at = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        // The handle has no list to scroll, so the sheet takes the whole drag. 2000 pixels each
        // way overshoots, and the size stops at 0.95 and 0.5.
        QMouseEvent up(QEvent::MouseMove, QPointF(at.x(), at.y() - 2000),
                       handle->mapToGlobal(QPointF(at.x(), at.y() - 2000)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &up);
        QCOMPARE(sheet->size(), 0.95);
        QMouseEvent down(QEvent::MouseMove, QPointF(at.x(), at.y() + 2000),
                         handle->mapToGlobal(QPointF(at.x(), at.y() + 2000)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &down);
        QCOMPARE(sheet->size(), 0.5);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
        // Reaching the lower limit and letting go leaves the sheet open, so a drag this far down
        // does not dismiss it.
        QVERIFY(sheet->isVisible());
        sheet->close();
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below,
// after the definition, for the program to link.
QTEST_MAIN(TestLanguageSheet)
#include "tst_language_sheet.moc"
