// What a screen reader says: on every screen, sheet and dialog each control the keyboard can
// reach has a name, and the kit's controls read as what they are (a card as a button named by
// what it shows, a bottom-bar destination as a selectable page tab).

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/services/locale_service.h"
#include "devserver/orders_logic.h"
#include "devserver/server.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/home/presentation/admin_settings_tab.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/orders/presentation/order_detail_modal.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "finders.h"
#include "form_openers.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "places.h"
#include "router/app_router.h"
#include "ui/overlay.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

namespace {

using Open = std::function<bool(AppFixture&)>;

// Waits until nothing on the window turns: the first load of what was opened is shown.
void settle(QWidget* window) {
    testing::awaitLoaded(window);
}

// The controls Tab can reach in `window` that a screen reader would not name.
QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    // findChildren leaves out the widget it is called on, so the window itself is put in front by
    // hand.
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        // The mask tests the Tab bit: StrongFocus contains it and passes, ClickFocus does not and
        // is skipped. isVisible is false as soon as an ancestor is hidden, so pages that are not
        // shown drop out here.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled()) continue;
        // A scroll area is the pane the keyboard scrolls, not a control; a spin box's own
        // line is read as the box.
        if (qobject_cast<QAbstractScrollArea*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        // A control with no accessible interface, an empty name or a name of blanks falls through
        // to the list below, so all three count as unnamed.
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(w);
        if (reading && !reading->text(QAccessible::Name).trimmed().isEmpty()) continue;
        unnamed << testing::describe(w);
    }
    return unnamed;
}

// Controls alike (of one kind and one object name: the edit buttons of a list's rows) that
// a screen reader would read with the same name, so a person cannot tell which row each acts
// on.
QStringList namesSaidTwice(QWidget* window) {
    // Counts how often each reading occurs. The map is sorted by key, so a failure message lists
    // the repeats in a steady order.
    QMap<QString, int> seen;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Unlike unnamedControls, this skips controls without an object name, since they cannot be
        // matched up as the same control on another row.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() ||
            w->objectName().isEmpty() || qobject_cast<QAbstractScrollArea*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(w);
        // A control with no interface is already reported by unnamedControls, so it is left out of
        // the count.
        if (!reading) continue;
        // The key joins the widget's description and its trimmed name, so two controls collide
        // when both parts agree. Two edit buttons that both say only "Edit" share one key and
        // reach 2; if each also says its row's title, the keys differ and both stay at 1.
        ++seen[testing::describe(w) + QStringLiteral(" \"") +
               reading->text(QAccessible::Name).trimmed() + QLatin1Char('"')];
    }
    QStringList twice;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > 1) twice << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    return twice;
}

// Drop-downs read by the value they show instead of what they choose.
QStringList namedByTheirValue(QWidget* window) {
    QStringList wrong;
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        // A box that shows nothing is skipped: an empty name would equal its empty text and be
        // reported here, though that case belongs to unnamedControls.
        if (!box->isVisible() || box->currentText().isEmpty()) continue;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(box);
        // The match is on the whole text, so a name that holds the value along with what is being
        // chosen passes.
        if (reading && reading->text(QAccessible::Name) == box->currentText())
            wrong << testing::describe(box) + QStringLiteral(" \"") + box->currentText() +
                         QLatin1Char('"');
    }
    return wrong;
}

// Scrolling panes Tab stops at that have nothing to scroll, or that say no name: a pane is
// a Tab stop only while what it holds runs past its fold, and then reads as its page.
QStringList scrollPanesTabStopsAt(QWidget* window) {
    // unnamedControls passes over scroll areas, so this is where a pane that takes Tab gets its
    // name checked.
    QStringList stops;
    for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
        if (!area->isVisible() || !(area->focusPolicy() & Qt::TabFocus)) continue;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(area);
        // The bar's maximum is how far the content runs past the viewport: a 900 pixel page in a
        // 600 pixel pane gives 300 and may take Tab, while a page that fits gives 0 and is
        // reported. Only the vertical bar is asked.
        if (area->verticalScrollBar()->maximum() <= 0 || !reading ||
            reading->text(QAccessible::Name).trimmed().isEmpty())
            stops << testing::describe(area);
    }
    return stops;
}

// The open layers that do not read as a dialog named by its title, and the top one when the
// keyboard is not in it.
QStringList silentLayers(QWidget* window) {
    QStringList silent;
    // Only overlays that are direct children of the window are taken, so one nested deeper in a
    // page is not looked at.
    for (Overlay* layer : window->findChildren<Overlay*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A closed layer can still be a child of the window, so being found is not enough to count
        // it as open.
        if (layer->isClosed() || !layer->isVisible()) continue;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(layer);
        // Either role is accepted, as an alert is a dialog too. The role is printed in hexadecimal
        // on failure, the base in which Qt's Role values are written.
        const bool dialog = reading && (reading->role() == QAccessible::Dialog ||
                                        reading->role() == QAccessible::AlertMessage);
        if (!dialog || reading->text(QAccessible::Name).trimmed().isEmpty())
            silent << testing::describe(layer) + QStringLiteral(" reads as ") +
                          (reading ? QString::number(reading->role(), 16) + QStringLiteral(" \"") +
                                         reading->text(QAccessible::Name) + QLatin1Char('"')
                                   : QStringLiteral("nothing"));
    }
    // Focus is asked of the top layer alone; layers beneath it are open but are not expected to
    // hold the keyboard. With no layer open this block is skipped and the list stays empty, so
    // plain screens pass.
    if (Overlay* top = Overlay::top(window)) {
        QWidget* focused = QApplication::focusWidget();
        // isAncestorOf is false for a widget and itself, so focus resting on the layer's own
        // frame, not on something inside it, is reported as well.
        if (!focused || !top->isAncestorOf(focused))
            silent << QStringLiteral("the keyboard is on ") + testing::describe(focused) +
                          QStringLiteral(", not in ") + testing::describe(top);
        else if (QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(focused);
                 !reading || reading->text(QAccessible::Name).trimmed().isEmpty())
            silent << QStringLiteral("the keyboard is on an unnamed ") + testing::describe(focused);
    }
    return silent;
}

// What reads as focused: one control at most, the one with the keyboard.
QStringList focusedReadings(QWidget* window) {
    QStringList focused;
    // Every visible child is asked, whether or not it takes Tab, so a label or frame that wrongly
    // claims focus is caught.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A spin box's own line is read as the box.
        if (!w->isVisible() || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(w);
        if (!reading) continue;
        if (reading->state().focused) focused << testing::describe(w);
        // The tabs of a tab bar are not widgets, so findChildren cannot meet them; they exist only
        // as children of the bar's interface. If the bar and one of its tabs both claim focus, the
        // list gets two entries and the test's limit of one fails.
        if (qobject_cast<QTabBar*>(w))
            for (int i = 0; i < reading->childCount(); ++i)
                if (QAccessibleInterface* tab = reading->child(i); tab && tab->state().focused)
                    focused << testing::describe(w) + QStringLiteral(" tab ") +
                                   tab->text(QAccessible::Name);
    }
    return focused;
}

using testing::adminTab;
using testing::editorTab;
using testing::menuTab;
using testing::orderSheet;
using testing::route;
using testing::settingsEntry;
using testing::then;
using testing::thenCard;

QString nameOf(QWidget* w) {
    QAccessibleInterface* reading = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return reading ? reading->text(QAccessible::Name) : QStringLiteral("<none>");
}

// A text of the current language tables.
using Text = QString (AppLocalizations::*)() const;

}  // namespace

// Each test builds its own AppFixture in `f`, opens one place, waits in settle and then questions
// the accessible interfaces. The functions ending in `_data` fill a table, and Qt Test runs the
// test of the same name once per row, fetching the columns by name and type. A column's type must
// therefore match the type given to QFETCH exactly.
class AccessibleNamesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    // Nothing is built here because the language can differ by row, and the fixture needs it when
    // it is constructed.
    void init() {}
    // A failed QVERIFY returns from the test at once, but Qt Test still calls cleanup, so the app
    // and its server are gone before the next row starts.
    void cleanup() { f.reset(); }

    void everyReachableControlHasAName_data() {
        QTest::addColumn<QString>("language");
        // The step that opens a place is itself a column, so a new place needs a new entry in
        // testing::places() and no change to this test.
        QTest::addColumn<Open>("open");
        // Each place gives two rows, one in Turkish and one in Arabic, which reads right to left.
        // The row name carries both parts, so a single failing pair can be run alone.
        for (const char* language : {"tr", "ar"})
            for (const testing::Place& place : testing::places())
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(place.name, language)))
                    << QString::fromLatin1(language) << place.open;
    }
    void everyReachableControlHasAName() {
        QFETCH(QString, language);
        QFETCH(Open, open);
        f = std::make_unique<AppFixture>(language);
        DAVaviApp* root = f->root();
        // Active, so that the keyboard is somewhere: in the open layer.
        QApplication::setActiveWindow(root);
        QVERIFY(QTest::qWaitForWindowActive(root));
        // The step returns false when it could not get to its place; stopping here keeps the
        // checks below from passing on the wrong screen.
        QVERIFY(open(*f));
        settle(root);
        // The lists are checked one after another and the first that is not empty ends the row, so
        // a later problem shows only once the earlier ones are gone.
        const QStringList unnamed = unnamedControls(root);
        QVERIFY2(unnamed.isEmpty(),
                 qPrintable(QStringLiteral("unnamed: ") + unnamed.join(QStringLiteral("; "))));
        const QStringList twice = namesSaidTwice(root);
        QVERIFY2(twice.isEmpty(),
                 qPrintable(QStringLiteral("alike: ") + twice.join(QStringLiteral("; "))));
        const QStringList byValue = namedByTheirValue(root);
        QVERIFY2(byValue.isEmpty(), qPrintable(QStringLiteral("named by their value: ") +
                                               byValue.join(QStringLiteral("; "))));
        const QStringList panes = scrollPanesTabStopsAt(root);
        QVERIFY2(panes.isEmpty(), qPrintable(QStringLiteral("scroll panes as Tab stops: ") +
                                             panes.join(QStringLiteral("; "))));
        const QStringList focused = focusedReadings(root);
        // None is allowed, as a screen without an open layer need not have the keyboard on a
        // control. Two would make a screen reader announce the wrong one.
        QVERIFY2(focused.size() <= 1,
                 qPrintable(QStringLiteral("focused: ") + focused.join(QStringLiteral("; "))));
        const QStringList layers = silentLayers(root);
        QVERIFY2(layers.isEmpty(), qPrintable(layers.join(QStringLiteral("; "))));
    }

    // The bottom bar's destinations are tabs, the one shown selected; not check boxes.
    void bottomBarDestinationsArePageTabs_data() {
        QTest::addColumn<Open>("open");
        QTest::addColumn<QStringList>("destinations");
        // The names are listed in index order: `destinations[0]` belongs to the tab that
        // `adminTab(0)` opens. The click loop in the test relies on this order.
        QTest::newRow("admin home") << adminTab(0)
                                    << QStringList{"dashboardNavButton", "tablesNavButton",
                                                   "ordersNavButton", "settingsNavButton"};
        QTest::newRow("editor home")
            << editorTab(0) << QStringList{"categoriesNavButton", "productsNavButton"};
    }
    void bottomBarDestinationsArePageTabs() {
        QFETCH(Open, open);
        QFETCH(QStringList, destinations);
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(open(*f));
        settle(f->root());
        QList<QToolButton*> tabs;
        for (const QString& name : destinations) {
            // Each button is checked before it is stored, and the failure names the missing one;
            // the loops below use the pointers without asking again.
            auto* tab = testing::visibleOne<QToolButton>(f->root(), name);
            QVERIFY2(tab, qPrintable(name));
            tabs << tab;
        }
        // Goes from the last tab to the first, so with four tabs `shown` is 3, 2, 1, 0. The home
        // opens on tab 0, so the first click is a real change, and the loop ends with tab 0 shown,
        // which the press on the last tab further down needs to prove anything.
        for (int shown = int(tabs.size()) - 1; shown >= 0; --shown) {
            QTest::mouseClick(tabs[shown], Qt::LeftButton);
            QCoreApplication::processEvents();
            for (int i = 0; i < tabs.size(); ++i) {
                QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(tabs[i]);
                QVERIFY(reading);
                QCOMPARE(reading->role(), QAccessible::PageTab);
                QCOMPARE(reading->text(QAccessible::Name), tabs[i]->text());
                // Compared for every tab after every click, so this catches both a new tab that
                // does not become selected and an old one that stays so.
                QCOMPARE(bool(reading->state().selected), i == shown);
                // A checkable state would make a reader add "checked" or "not checked" to a
                // destination.
                QVERIFY(!reading->state().checkable);
            }
        }
        // Pressed by an assistive technology, a tab shows its destination.
        QAccessibleInterface* last = QAccessible::queryAccessibleInterface(tabs.last());
        // Checked first because the next line calls through this pointer.
        QVERIFY(last->actionInterface());
        last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        QVERIFY(last->state().selected);
        // The first tab was the one shown before the press, so it must have given up its
        // selection.
        QVERIFY(!QAccessible::queryAccessibleInterface(tabs.first())->state().selected);
    }

    // A card says its title and its state, and pressing it opens what a tap opens.
    void aCardSaysItsTitleAndState() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(adminTab(2)(*f));
        settle(f->root());
        QWidget* card = testing::visibleOne<QWidget>(f->root(), QStringLiteral("orderCard"));
        QVERIFY(card);
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(reading->role(), QAccessible::Button);
        const QString name = reading->text(QAccessible::Name);
        for (const char* part : {"orderCardTitle", "orderCardStatus", "orderCardTotal"}) {
            const QString shown = testing::shownText(card, QString::fromLatin1(part));
            QVERIFY2(shown != QLatin1String("<none>") && name.contains(shown),
                     qPrintable(name + QStringLiteral(" / ") + QLatin1String(part)));
        }
        QVERIFY(reading->actionInterface());
        reading->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The sheet may open only after further events, so this polls for a while instead of
        // looking once.
        QTRY_VERIFY(Overlay::top(f->root()));
    }

    // The names of the kit's icon-only controls follow a change of language.
    void namesFollowTheLanguage_data() {
        QTest::addColumn<Open>("open");
        QTest::addColumn<QString>("control");
        // Holds a pointer to a member function, not a string, so one row can ask for the same text
        // first in Turkish and later in English.
        QTest::addColumn<Text>("text");
        // The explicit `Text` gives the value exactly the column's type; the table stream checks
        // types and does not convert.
        QTest::newRow("admin refresh")
            << adminTab(0) << "refreshButton" << Text(&AppLocalizations::refresh);
        QTest::newRow("admin sign-out")
            << adminTab(0) << "logoutButton" << Text(&AppLocalizations::logout);
        QTest::newRow("waiter refresh") << route(QStringLiteral("waiter"), "/waiter")
                                        << "refreshButton" << Text(&AppLocalizations::refresh);
        QTest::newRow("kitchen sign-out") << route(QStringLiteral("kitchen"), "/kitchen")
                                          << "logoutButton" << Text(&AppLocalizations::logout);
        QTest::newRow("page back")
            << settingsEntry("about") << "backButton" << Text(&AppLocalizations::back);
        QTest::newRow("password eye") << route({}, "/phone-login") << "passwordVisibilityButton"
                                      << Text(&AppLocalizations::showPassword);
    }
    void namesFollowTheLanguage() {
        QFETCH(Open, open);
        QFETCH(QString, control);
        QFETCH(Text, text);
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(open(*f));
        settle(f->root());
        // A change of language may rebuild a page. If that deletes the button, the QPointer turns
        // null and the later QVERIFY fails cleanly instead of reading freed memory. The test thus
        // also asks that the same widget lives through the change.
        QPointer<QWidget> w = testing::visibleOne<QWidget>(f->root(), control);
        QVERIFY(w);
        const QString turkish = (AppLocalizations::of(w)->*text)();
        QCOMPARE(nameOf(w), turkish);
        // An icon-only control shows no text, so the tooltip is what a sighted person reads; it
        // must follow the language along with the name.
        QCOMPARE(w->toolTip(), turkish);
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(QStringLiteral("en")));
        // Runs the change events still queued after the locale was set, so the widgets have had
        // the chance to rename themselves.
        QCoreApplication::processEvents();
        QVERIFY(w);
        // The tables are looked up again through the widget, as the object fetched before the
        // change may still stand for Turkish.
        const QString english = (AppLocalizations::of(w)->*text)();
        // If both languages had the same word, a name that never changed would pass the two
        // comparisons below.
        QVERIFY(english != turkish);
        QCOMPARE(nameOf(w), english);
        QCOMPARE(w->toolTip(), english);
    }

    // Controls that draw themselves read as what they are: a photo area and the logo as
    // buttons, pressed as Space presses them.
    void selfDrawnControlsReadAsButtons_data() {
        QTest::addColumn<Open>("open");
        QTest::addColumn<QString>("control");
        QTest::newRow("Logo Ekle") << settingsEntry("restaurantInfo") << "logoAvatar";
        // The lambda looks up its opener when the row runs, not when the table is filled. It is
        // wrapped in `Open` because a lambda has a type of its own that would not match the
        // column.
        QTest::newRow("Resim Ekle") << Open([](AppFixture& f) {
            return testing::openers().value(QStringLiteral("menu product sheet"))(f);
        }) << "photoArea";
    }
    void selfDrawnControlsReadAsButtons() {
        QFETCH(Open, open);
        QFETCH(QString, control);
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(open(*f));
        settle(f->root());
        QWidget* w = nullptr;
        // The assignment is part of the polled expression, so the search is repeated on each try
        // and `w` ends up holding the control that was found.
        QTRY_VERIFY((w = testing::visibleOne<QWidget>(f->root(), control)) != nullptr);
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(w);
        QCOMPARE(reading->role(), QAccessible::Button);
        QVERIFY(!reading->text(QAccessible::Name).isEmpty());
        QVERIFY(reading->actionInterface());
        // Only the offer of a press is checked; nothing is pressed here.
        QVERIFY(reading->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }

    // The kitchen's cards say each line's state and note, and each step button its table.
    void kitchenLinesSayTheirStateAndNote() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(route(QStringLiteral("kitchen"), "/kitchen")(*f));
        settle(f->root());
        // Done and open marks are taken together, so the test does not depend on how far the
        // orders in the kitchen have come.
        const auto marks = testing::visible<QLabel>(f->root(), QStringLiteral("lineDoneIcon")) +
                           testing::visible<QLabel>(f->root(), QStringLiteral("lineOpenIcon"));
        // Without this an empty kitchen would skip the loop and pass.
        QVERIFY(!marks.isEmpty());
        for (QLabel* mark : marks)
            QVERIFY(
                !QAccessible::queryAccessibleInterface(mark)->text(QAccessible::Name).isEmpty());
        for (QLabel* note : testing::visible<QLabel>(f->root(), QStringLiteral("lineNotesIcon")))
            QVERIFY(
                !QAccessible::queryAccessibleInterface(note)->text(QAccessible::Name).isEmpty());
        for (QWidget* step : testing::visible<QWidget>(f->root(), QStringLiteral("readyButton"))) {
            // Climbs from the button to the card that holds it. If no ancestor is an order card
            // the loop ends on null, which the next check catches before the title is looked up.
            QWidget* card = step;
            while (card && card->objectName() != QLatin1String("orderCard"))
                card = card->parentWidget();
            QVERIFY(card);
            const QString name =
                QAccessible::queryAccessibleInterface(step)->text(QAccessible::Name);
            QVERIFY2(name.contains(testing::shownText(card, QStringLiteral("orderTitleLabel"))),
                     qPrintable(name));
        }
    }

    // A waiter's table card says the status its badge shows.
    void aTableCardSaysItsOrdersStatus() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(route(QStringLiteral("waiter"), "/waiter")(*f));
        settle(f->root());
        // Tables without an open order are passed over below, so this counter proves at the end
        // that at least one card was really compared.
        int busy = 0;
        for (QWidget* card : testing::visible<QWidget>(f->root(), QStringLiteral("tableCard"))) {
            if (!card->property("hasOpenOrder").toBool()) continue;
            ++busy;
            const QString name =
                QAccessible::queryAccessibleInterface(card)->text(QAccessible::Name);
            QWidget* badge = card->findChild<QWidget*>(QStringLiteral("orderStatusBadge"));
            // The badge's name must not be empty, because `contains` is true for an empty string
            // and the comparison below would then hold for any card.
            QVERIFY(badge && !badge->accessibleName().isEmpty());
            QVERIFY2(name.contains(badge->accessibleName()) &&
                         name.contains(testing::shownText(card, QStringLiteral("tableTitleLabel"))),
                     qPrintable(name));
        }
        QVERIFY(busy > 0);
    }

    // The editor's ⋮ button reads as a menu button of its card, and its menu and the menu's
    // entries are in the tree before it was ever opened.
    void theCardMenuIsInTheTree() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(editorTab(1)(*f));
        settle(f->root());
        QList<QToolButton*> menus =
            testing::visible<QToolButton>(f->root(), QStringLiteral("productMenuButton"));
        QVERIFY(menus.size() >= 2);
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(menus.first());
        QCOMPARE(int(reading->role()), int(QAccessible::ButtonMenu));
        // The product's name label is looked for under the button's direct parent, so a wrapper
        // put around the button would break this lookup.
        QWidget* card = menus.first()->parentWidget();
        QVERIFY2(reading->text(QAccessible::Name)
                     .contains(testing::shownText(card, QStringLiteral("productNameText"))),
                 qPrintable(reading->text(QAccessible::Name)));
        // The menu has not been opened at this point, so its interface has to be offered by the
        // button itself.
        QCOMPARE(reading->childCount(), 1);
        QAccessibleInterface* menu = reading->child(0);
        QVERIFY(menu);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QStringList entries;
        for (int i = 0; i < menu->childCount(); ++i)
            entries << menu->child(i)->text(QAccessible::Name);
        // The whole list is compared, so an added, missing or reordered entry fails. The words are
        // literal because the fixture runs in Turkish.
        QCOMPARE(entries, (QStringList{QStringLiteral("Düzenle"), QStringLiteral("Sil")}));
        // The link must agree both ways: child 0 is the menu, and the menu is found at index 0.
        // Assistive technology walks the tree in both directions.
        QCOMPARE(reading->indexOfChild(menu), 0);
    }

    // Choices read their state: the chosen menu theme is checked, the shown segment of the
    // translations selected.
    void choicesSayWhichIsChosen() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(settingsEntry("menuTheme")(*f));
        settle(f->root());
        const QList<QWidget*> themes =
            testing::visible<QWidget>(f->root(), QStringLiteral("themeCard"));
        QVERIFY(themes.size() >= 2);
        int checked = 0;
        for (QWidget* theme : themes) {
            QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(theme);
            QCOMPARE(reading->role(), QAccessible::RadioButton);
            QVERIFY(reading->state().checkable);
            // The spoken state is held against the card's own `selected` property, so the two
            // cannot drift apart on any theme.
            QCOMPARE(bool(reading->state().checked), theme->property("selected").toBool());
            checked += reading->state().checked ? 1 : 0;
        }
        QCOMPARE(checked, 1);
        // Ends up as the last theme not selected. It cannot stay null: there are at least two
        // themes and exactly one is checked, so with two cards one is left over.
        QWidget* other = nullptr;
        for (QWidget* theme : themes)
            if (!theme->property("selected").toBool()) other = theme;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(other);
        reading->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The interface is queried afresh on each try, so the state is read as it stands then.
        QTRY_VERIFY(QAccessible::queryAccessibleInterface(other)->state().checked);

        // Assigning alone would build the second fixture while the first is still alive, since
        // make_unique runs before the old object is released. The reset makes sure that only one
        // app exists at a time.
        f.reset();
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(settingsEntry("menuTranslationsAI")(*f));
        settle(f->root());
        auto* all = testing::visibleOne<QAbstractButton>(f->root(), "segment0Button");
        auto* done = testing::visibleOne<QAbstractButton>(f->root(), "segment1Button");
        QVERIFY(all && done);
        QCOMPARE(QAccessible::queryAccessibleInterface(all)->role(), QAccessible::PageTab);
        QVERIFY(QAccessible::queryAccessibleInterface(all)->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(done)->state().selected);
        done->click();
        QCoreApplication::processEvents();
        // Both segments are looked up again because the click may have rebuilt them, which would
        // leave the old pointers dangling.
        done = testing::visibleOne<QAbstractButton>(f->root(), "segment1Button");
        all = testing::visibleOne<QAbstractButton>(f->root(), "segment0Button");
        QTRY_VERIFY(QAccessible::queryAccessibleInterface(done)->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(all)->state().selected);
    }

    // A language not yet translated is a button that says its action and its language, and
    // Space on it starts the translation.
    void translateIsAButton() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QApplication::setActiveWindow(f->root());
        // Keyboard focus is held only in an active window, so this comes before setFocus and the
        // key press.
        QVERIFY(QTest::qWaitForWindowActive(f->root()));
        QVERIFY(settingsEntry("menuTranslationsAI")(*f));
        settle(f->root());
        QWidget* pill = testing::visibleOne<QWidget>(f->root(), QStringLiteral("translatePill"));
        QVERIFY(pill);
        // The pill is only the visible mark; the control is the nearest widget, from the pill
        // upwards, that takes Tab. That is the one a screen reader stops at.
        QWidget* card = pill;
        while (card && !(card->focusPolicy() & Qt::TabFocus)) card = card->parentWidget();
        QVERIFY2(card, "no Tab stop holds the translate pill");
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(reading->role(), QAccessible::Button);
        const QString name = reading->text(QAccessible::Name);
        QVERIFY2(name.contains(testing::shownText(card, QStringLiteral("translatePillLabel"))) &&
                     name.contains(testing::shownText(card, QStringLiteral("titleLabel"))),
                 qPrintable(name));
        // Taken after settle, so the requests that loaded the screen are not mistaken for the one
        // that Space sets off.
        const qsizetype before = f->server.requests().size();
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Space);
        // Either sign counts as started: a new request to the server or a layer opened over the
        // page.
        QTRY_VERIFY(f->server.requests().size() > before || Overlay::top(f->root()));
    }

    // Names and states that say what a control is and what is chosen, each read where a
    // person meets it, in Turkish and Arabic.
    void namesAndStatesSayWhatIsChosen_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("what");
        // Two languages times nine subjects give 18 rows. Each subject is matched by its text in
        // the test's chain of ifs, so both places must change together: a subject without a branch
        // of its own would run the kitchen note checks at the end.
        for (const char* language : {"tr", "ar"})
            for (const char* what :
                 {"closing time", "account code", "time picker", "quick rate", "rate slider",
                  "language row", "category switch", "drag handle", "kitchen note"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(what, language)))
                    << QString::fromLatin1(language) << QString::fromLatin1(what);
    }
    void namesAndStatesSayWhatIsChosen() {
        QFETCH(QString, language);
        QFETCH(QString, what);
        f = std::make_unique<AppFixture>(language);
        QApplication::setActiveWindow(f->root());
        QVERIFY(QTest::qWaitForWindowActive(f->root()));
        QWidget* root = f->root();
        const auto reading = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w); };
        // The expected words come from the tables of the row's language, which lets the same
        // checks serve Turkish and Arabic.
        const AppLocalizations* l10n = AppLocalizations::of(root);
        if (what == QLatin1String("closing time")) {
            QVERIFY(settingsEntry("workingHours")(*f));
            settle(root);
            QWidget* time = testing::visibleOne<QWidget>(root, QStringLiteral("closeTimeButton"));
            QVERIFY(time);
            const QString name = nameOf(time);
            // The order matters: what the button sets comes first, then the day that tells it
            // apart from the other rows.
            QVERIFY2(name.startsWith(l10n->closingTime()) && name.contains(l10n->monday()),
                     qPrintable(name));
        } else if (what == QLatin1String("account code")) {
            QVERIFY(settingsEntry("deleteAccount")(*f));
            settle(root);
            QVERIFY(testing::click(root, QStringLiteral("sendCodeButton")));
            QWidget* code = nullptr;
            // The field appears only after the code was requested, so the search is repeated until
            // it is there.
            QTRY_VERIFY((code = testing::visibleOne<QWidget>(root, QStringLiteral("codeField"))));
            QCOMPARE(nameOf(code), l10n->verificationCode());
            // The time left belongs in the description. The name is compared whole just above, so
            // a countdown placed in the name would fail there.
            QTRY_VERIFY(
                reading(code)->text(QAccessible::Description).contains(l10n->remainingTime()));
        } else if (what == QLatin1String("time picker")) {
            QVERIFY(testing::openers().value(QStringLiteral("time picker"))(*f));
            settle(root);
            Overlay* picker = Overlay::top(root);
            QVERIFY(picker);
            // A lone colon is not empty, so silentLayers would accept it as a title; it is ruled
            // out here by hand.
            QVERIFY2(nameOf(picker) != QLatin1String(":") && !nameOf(picker).isEmpty(),
                     qPrintable(nameOf(picker)));
            QCOMPARE(nameOf(picker->findChild<QWidget*>(QStringLiteral("hourSpinBox"))),
                     l10n->hour());
            QCOMPARE(nameOf(picker->findChild<QWidget*>(QStringLiteral("minuteSpinBox"))),
                     l10n->minute());
        } else if (what == QLatin1String("quick rate") || what == QLatin1String("rate slider")) {
            QVERIFY(testing::openers().value(QStringLiteral("bulk price screen"))(*f));
            settle(root);
            QAbstractButton* ten = nullptr;
            // The button is picked by its `percentage` property, not its text, because the text
            // may be written differently in each language.
            for (auto* button :
                 testing::visible<QAbstractButton>(root, QStringLiteral("quickButton")))
                if (button->property("percentage").toInt() == 10) ten = button;
            QVERIFY(ten);
            ten->click();
            if (what == QLatin1String("quick rate")) {
                QVERIFY(reading(ten)->state().checkable);
                QVERIFY(reading(ten)->state().checked);
                // Choosing 10 must leave the other rates unchecked, so that one choice is heard
                // and not several.
                for (auto* other :
                     testing::visible<QAbstractButton>(root, QStringLiteral("quickButton")))
                    if (other != ten) QVERIFY(!reading(other)->state().checked);
            } else {
                QWidget* slider = testing::visibleOne<QWidget>(root, QStringLiteral("rateSlider"));
                QVERIFY(slider);
                // The slider must say the rate just as the label shows it, not as a bare number.
                QCOMPARE(reading(slider)->text(QAccessible::Value),
                         testing::shownText(root, QStringLiteral("rateText")));
                QVERIFY(reading(slider)->valueInterface());
                // The 10 was set by the quick button, not by the slider, so this also proves that
                // the slider follows: press the button whose percentage is 10, read 10 here.
                QCOMPARE(reading(slider)->valueInterface()->currentValue().toInt(), 10);
            }
        } else if (what == QLatin1String("language row")) {
            QVERIFY(testing::openers().value(QStringLiteral("language sheet"))(*f));
            settle(root);
            int chosen = 0;
            for (QWidget* row :
                 testing::visible<QWidget>(root, QStringLiteral("languageRowFrame"))) {
                // The mark of the current language sits on the row's parent, while the frame
                // inside it is what gets read.
                const bool current = row->parentWidget()->property("current").toBool();
                QCOMPARE(bool(reading(row)->state().checked), current);
                chosen += current ? 1 : 0;
            }
            QCOMPARE(chosen, 1);
        } else if (what == QLatin1String("category switch")) {
            QVERIFY(editorTab(0)(*f));
            settle(root);
            QWidget* toggle = testing::visibleOne<QWidget>(root, QStringLiteral("activeSwitch"));
            QVERIFY(toggle);
            // The switch alone would say the same on every card, so the category's name is read
            // from the card around it and must be part of what is said.
            QWidget* card = toggle->parentWidget();
            const QString name = nameOf(toggle);
            QVERIFY2(
                name.contains(l10n->active()) &&
                    name.contains(testing::shownText(card, QStringLiteral("categoryNameText"))),
                qPrintable(name));
        } else if (what == QLatin1String("drag handle")) {
            QVERIFY(menuTab(MenuManagementScreen::categoriesTab)(*f));
            settle(root);
            QWidget* handle = testing::visibleOne<QWidget>(root, QStringLiteral("dragHandle"));
            QVERIFY(handle);
            QCOMPARE(reading(handle)->role(), QAccessible::Button);
            QVERIFY2(nameOf(handle).contains(l10n->reorder()), qPrintable(nameOf(handle)));
            handle->setFocus(Qt::TabFocusReason);
            QTest::keyClick(handle, Qt::Key_Down, Qt::ControlModifier);
            // The move may rebuild the list and its handles, so this waits until the keyboard is
            // on a handle again; without that a second key press would go nowhere.
            QTRY_VERIFY(QApplication::focusWidget() &&
                        QApplication::focusWidget()->objectName() == QLatin1String("dragHandle"));
            // Read from whatever has the focus now, as `handle` may be gone after the move.
            const QString said =
                reading(QApplication::focusWidget())->text(QAccessible::Description);
            const qint64 count = qint64(f->server.store().collection("categories").size());
            // The handle taken is that of the first row, and one step down puts it at 2. With five
            // categories the text expected is movedToPosition(2, 5); the total comes from the
            // server's store, so it follows the sample data.
            QCOMPARE(said, l10n->movedToPosition(2, count));
        } else {
            QVERIFY(route(QStringLiteral("kitchen"), "/kitchen")(*f));
            settle(root);
            const auto notes = testing::visible<QLabel>(root, QStringLiteral("lineNotesIcon"));
            // The kitchen test above accepts a screen without notes; here at least one is
            // required.
            QVERIFY(!notes.isEmpty());
            for (QLabel* note : notes) {
                // The note is only an icon, so it must be a Tab stop for a keyboard user to reach
                // its text.
                QVERIFY(note->focusPolicy() & Qt::TabFocus);
                QVERIFY(nameOf(note).contains(note->accessibleName()));
                // Needed beside the line above, since `contains` is true for an empty string.
                QVERIFY(!note->accessibleName().isEmpty());
            }
        }
    }

    // The eye says what a press will do to the password.
    void theEyeSaysWhatItDoes() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(route({}, "/phone-login")(*f));
        settle(f->root());
        auto* eye =
            testing::visibleOne<QToolButton>(f->root(), QStringLiteral("passwordVisibilityButton"));
        QVERIFY(eye);
        const AppLocalizations* l10n = AppLocalizations::of(eye);
        // The password starts hidden, so the name offers to show it: it tells the next action, not
        // the present state.
        QCOMPARE(nameOf(eye), l10n->showPassword());
        QTest::mouseClick(eye, Qt::LeftButton);
        // No events are processed in between, so the name has to change within the click itself.
        // The second click must bring the first name back.
        QCOMPARE(nameOf(eye), l10n->hidePassword());
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(nameOf(eye), l10n->showPassword());
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the slots above. The moc
// file is included after it because a class with Q_OBJECT is defined in a source file, not a
// header.
QTEST_MAIN(AccessibleNamesTest)
#include "tst_accessible_names.moc"
