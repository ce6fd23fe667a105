/*
 * Takes the fixture's router to one location after another and checks the page that comes up, the
 * location it ends on and the widgets stacked in the navigator. Going to a location replaces the
 * whole stack, and pushing adds to it. Other tests watch how a page comes into that stack and
 * which style sheet it carries there, since both decide how often and in what look it is styled.
 * The look source is one object for the whole run, so a test that darkens it sets it light again.
 */
#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app_fixture.h"
#include "core/theme/app_theme.h"
#include "router/app_router.h"
#include "ui/dialog.h"
#include "ui/styling.h"

// The route table and navigation, through the real root view.
class TestRouter : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    // Runs for each data row too, so the nine rows of the screen table each start with a fresh
    // fixture and router.
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("en")); }
    void cleanup() { f.reset(); }

    void startsOnThePhoneSignIn() {
        f->root();
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
    }

    void loginRedirectsToThePhoneSignIn() {
        f->go(QStringLiteral("/login"));
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
    }

    void unknownPathsShowTheErrorPage_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("path");
        QTest::newRow("undeclared") << "/nowhere"
                                    << "/nowhere";
        // The menu route takes exactly one segment that is not empty: here the code is missing,
        // and in the next row there is one too many.
        QTest::newRow("menu without a code") << "/menu/"
                                             << "/menu/";
        QTest::newRow("menu with a further segment") << "/menu/a/b"
                                                     << "/menu/a/b";
        QTest::newRow("query is not part of the path") << "/nowhere?x=1"
                                                       << "/nowhere";
        // The question mark comes after the hash and so belongs to the fragment. Cutting at the
        // question mark first would leave "/nowhere#top" as the path.
        QTest::newRow("fragment is not part of the path") << "/nowhere#top?x"
                                                          << "/nowhere";
    }
    void unknownPathsShowTheErrorPage() {
        QFETCH(QString, location);
        QFETCH(QString, path);
        QWidget* page = f->go(location);
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("errorPage"));
        auto* text = page->findChild<QLabel*>(QStringLiteral("pageNotFoundLabel"));
        QVERIFY(text);
        QVERIFY2(text->text().contains(path), qPrintable(text->text()));
        // Stricter than the check above, which is there to print the label: "/nowhere?x=1"
        // contains "/nowhere" but fails here.
        QCOMPARE(text->text(), QStringLiteral("Page not found: ") + path);
    }

    void errorPageButtonGoesHome() {
        QWidget* page = f->go(QStringLiteral("/nowhere"));
        QVERIFY(page);
        auto* button = page->findChild<QPushButton*>(QStringLiteral("goToHomeButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(f->location(), QStringLiteral("/"));
    }

    void pathParametersAreDecoded() {
        QMap<QString, QString> params;
        // A router of its own with a single route. Only match is called, which opens no page, so
        // the route needs no builder.
        GoRouter router(
            {{QStringLiteral("/menu/:qrCode"), QStringLiteral("menu"), nullptr, nullptr}},
            QStringLiteral("/"), [](const RouteState&) { return new QWidget; });
        // "%20" is the encoded space and the 1 after it is plain text, so "masa%201" gives "masa
        // 1".
        QVERIFY(router.match(QStringLiteral("/menu/masa%201"), &params));
        QCOMPARE(params.value(QStringLiteral("qrCode")), QStringLiteral("masa 1"));
        QVERIFY(!router.match(QStringLiteral("/menu/"), &params));
    }

    // A screen moved into the page stack after it is built is styled a second time, there
    // (its own style sheets repolish all they hold): each route builds it in place instead.
    void screensAreBuiltInThePageStack_data() {
        QTest::addColumn<QString>("location");
        // Used by pagesCarryTheLook, which shares these rows; the test right below does not fetch
        // it.
        QTest::addColumn<bool>("styled");  // whether the page carries the look's style sheet
        QTest::newRow("phone sign-in") << "/phone-login" << true;
        QTest::newRow("register") << "/register" << true;
        QTest::newRow("code") << "/otp" << true;
        QTest::newRow("guest menu") << "/menu/masa1" << true;
        QTest::newRow("administrator") << "/admin" << true;
        QTest::newRow("waiter") << "/waiter" << true;
        QTest::newRow("kitchen") << "/kitchen" << false;
        QTest::newRow("editor") << "/editor" << true;
        QTest::newRow("unknown path") << "/nowhere" << true;
    }
    void screensAreBuiltInThePageStack() {
        QFETCH(QString, location);
        // Built before the filter is installed, so that the moves made while the root view is set
        // up are not recorded.
        f->root();
        // Parent changes of finished widgets: one still being built is not yet of its class.
        struct Moves : QObject {
            // The class is noted at the moment of the event. A page built in place is still a
            // plain QWidget when it gets its parent, which differs from its final class and
            // passes; one moved when finished already has its own class and fails. The guarded
            // pointer turns null if the object is deleted meanwhile.
            QList<QPair<QPointer<QObject>, const QMetaObject*>> seen;
            bool eventFilter(QObject* object, QEvent* event) override {
                if (event->type() == QEvent::ParentChange)
                    seen.append({object, object->metaObject()});
                return false;
            }
        } moves;
        qApp->installEventFilter(&moves);
        QWidget* page = f->go(location);
        qApp->removeEventFilter(&moves);
        QVERIFY(page);
        QCOMPARE(page->parentWidget(), AppRouter::router()->navigator());
        for (const auto& [object, type] : moves.seen)
            QVERIFY2(object != page || type != page->metaObject(),
                     "the screen was moved into the page stack after it was built");
    }

    // The look's style sheet is on each page, not on the application, so that the kitchen's
    // board can go without one; a pushed page and a dialog above the pages carry it as well,
    // and a new look reaches them all.
    void pagesCarryTheLook_data() { screensAreBuiltInThePageStack_data(); }
    void pagesCarryTheLook() {
        QFETCH(QString, location);
        QFETCH(bool, styled);
        QWidget* page = f->go(location);
        QVERIFY(page);
        // A style sheet reaches everything below the widget that has it, so one on the application
        // or the navigator would reach the kitchen's board as well.
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY(AppRouter::router()->navigator()->styleSheet().isEmpty());
        // Tests the beginning only, as a page may add rules of its own after those of the look.
        QCOMPARE(page->styleSheet().startsWith(styling::theme().styleSheet), styled);
        // Qt wraps a widget's style in this class when a sheet applies to it, even one from a
        // parent, so an unstyled page is shown to inherit none either.
        QCOMPARE(page->style()->inherits("QStyleSheetStyle"), styled);

        // A bare widget with no rules of its own, so its sheet can be compared whole with the
        // look's.
        auto* pushed = new QWidget(AppRouter::router()->navigator());
        AppRouter::router()->push(pushed);
        auto* dialog = new AppDialog(page, QStringLiteral("Title"));
        SystemThemeSource::instance().setDark(true);
        for (QWidget* styledRoot : {pushed, static_cast<QWidget*>(dialog)})
            QCOMPARE(styledRoot->styleSheet(), AppTheme::darkTheme().styleSheet);
        if (styled) QVERIFY(page->styleSheet().startsWith(AppTheme::darkTheme().styleSheet));
        SystemThemeSource::instance().setDark(false);
        QCOMPARE(pushed->styleSheet(), AppTheme::lightTheme().styleSheet);
        dialog->close();
    }

    void goReplacesTheStackAndPushStacksPages() {
        f->root();
        GoRouter* router = AppRouter::router();
        router->push(new QWidget);
        router->push(new QWidget);
        // The page the router started on plus the two pushed.
        QCOMPARE(router->navigator()->count(), 3);
        router->pop();
        QCOMPARE(router->navigator()->count(), 2);
        router->go(QStringLiteral("/nowhere"));
        QCOMPARE(router->navigator()->count(), 1);
        // The one page left is the bottom of the stack and cannot be popped.
        QVERIFY(!router->canPop());
    }
};

QTEST_MAIN(TestRouter)
#include "tst_router.moc"
